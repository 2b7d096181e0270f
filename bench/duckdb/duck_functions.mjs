// The DuckDB side of the component-functions comparison: opens the stored file read-only and computes,
// by account and cost centre, the six selection columns of the template (sum, line count, average,
// largest, smallest, negated sum) with their roll-up per account and in all, and the four formula
// columns: on the cost-centre rows from their own values, on the account and total rows the
// template's tree functions over the rows below (sum of twice the sum, largest spread, average of
// average less sum); on THREADS threads (default 1); prints one row per group, tab-separated.
// usage: node duck_functions.mjs LINES.duckdb   (DUCK_DIR: the folder where @duckdb/node-api is installed)
import { createRequire } from 'node:module';
import { homedir } from 'node:os';
import { join } from 'node:path';

const duckDir = process.env.DUCK_DIR || join(homedir(), '.cache', 'vek-perf', 'duck');
const { DuckDBInstance } = createRequire(join(duckDir, 'package.json'))('@duckdb/node-api');
const database = process.argv[2];
if (!database) {
  console.error('usage: node duck_functions.mjs LINES.duckdb');
  process.exit(2);
}
const instance = await DuckDBInstance.create(database, { threads: String(process.env.THREADS || 1), access_mode: 'READ_ONLY' });
const connection = await instance.connect();
const result = await connection.runAndReadAll(`WITH
  leaf AS (SELECT account, costcentre, sum(amount) AS s, count(*) AS c, avg(amount) AS a,
      max(amount) AS mx, min(amount) AS mn, -sum(amount) AS ns
    FROM lines GROUP BY account, costcentre),
  leafrows AS (SELECT *, s / c AS f1, s * 2 AS f2, mx - mn AS f3, a + ns AS f4 FROM leaf),
  accountrows AS (SELECT account, NULL AS costcentre, sum(s) AS s, sum(c) AS c, sum(s) / sum(c) AS a,
      max(mx) AS mx, min(mn) AS mn, -sum(s) AS ns, sum(s) / sum(c) AS f1, sum(f2) AS f2, max(f3) AS f3,
      avg(f4) AS f4
    FROM leafrows GROUP BY account),
  totalrow AS (SELECT NULL AS account, NULL AS costcentre, sum(s) AS s, sum(c) AS c, sum(s) / sum(c) AS a,
      max(mx) AS mx, min(mn) AS mn, -sum(s) AS ns, sum(s) / sum(c) AS f1, sum(f2) AS f2, max(f3) AS f3,
      avg(f4) AS f4
    FROM accountrows)
  SELECT * FROM totalrow
  UNION ALL SELECT * FROM accountrows
  UNION ALL SELECT account, costcentre, s, c, a, mx, mn, ns, f1, f2, f3, f4 FROM leafrows
  ORDER BY account NULLS FIRST, costcentre NULLS FIRST`);
const text = result.getRows().map((row) => row.map(String).join('\t')).join('\n');
process.stdout.write(`account\tcostcentre\tsum\tlines\taverage\tlargest\tsmallest\tnegated\tper line\ttwice\tspread\tavg less sum\n${text}\n`);
