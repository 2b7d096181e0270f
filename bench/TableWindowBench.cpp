// TableWindow: a table of 1,000,000 rows × 20 columns scrolled by one page and redrawn (goal: under
// 10 ms), and 10,000 rows of it copied as text (goal: under 100 ms), headless.
// Measured on 8 shared cores under load (Release, unity build): one page of 52 rows 1.6 ms; copying
// 10,000 rows (2.4 MB of text) 3.9 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "docwindows/table/TableWindow.h"
#include "drawing/ClipboardText.h"
#include "foundation/streams/TextWriter.h"
#include "gui/Application.h"
#include "gui/lists/ScrollBar.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/events/WindowSystem.h"

namespace {

using namespace vek;

constexpr int32_t kRows = 1000000;
constexpr int32_t kColumns = 20;

// Each cell shows a number made from its row and column, as an analysis result would.
class BenchTable final : public TableWindow {
public:
    explicit BenchTable(Base& base)
        : TableWindow(DocumentKind::CardsAnalysis, OriginSize{30, 30, 700, 1000}, nullptr, &base, WindowOpen::Shown)
    {
        for (int32_t c = 0; c < kColumns; ++c)
            new ColumnHeader(*this, 0, 70);
        SetKeyMode(GridKeyMode::Cells);
        CreateGridViews(40, 16, 0);
        SetRowCount(kRows);
        FinishConstruction();
    }
    ~BenchTable() override { PrepareDestruction(); }

    void FormatRow(int32_t row, RowRecord&) override
    {
        for (ColumnHeader* column = FirstColumn(); column != nullptr; column = column->Next()) {
            column->cell.text = std::to_string(int64_t(row) * 37 + column->Index());
            column->cell.text += ".00";
        }
    }
};

struct TableBench {
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> scope{&system};
    std::unique_ptr<Application> application = std::make_unique<Application>(true);
    Base base{FilePath(), 1};
    std::unique_ptr<BenchTable> table = std::make_unique<BenchTable>(base);

    TableBench() { table->Update(); }
};

void BM_TableScrollOnePage(benchmark::State& state)
{
    TableBench bench;
    ScrollBar& bar = *bench.table->VerticalBar();
    for (auto _ : state) {
        if (bar.LastRow() >= kRows - 1)
            bar.SetFirstRow(0);
        bar.SetFirstRow(bar.LastRow() + 1);
        bench.table->Update();
    }
    state.counters["rows_per_page"] = double(bar.LastRow() - bar.FirstRow() + 1);
}
BENCHMARK(BM_TableScrollOnePage)->Unit(benchmark::kMillisecond);

void BM_TableCopyTenThousandRows(benchmark::State& state)
{
    TableBench bench;
    BenchTable& table = *bench.table;
    table.SelectCell(400000, 0, SelectionExtend::No);
    table.SelectCell(409999, kColumns - 1, SelectionExtend::Yes);
    for (auto _ : state)
        benchmark::DoNotOptimize(table.CopySelectedCells());
    state.counters["bytes"] = double(GetClipboardText().value_or("").size());
}
BENCHMARK(BM_TableCopyTenThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace
