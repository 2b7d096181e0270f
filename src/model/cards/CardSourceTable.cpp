/*
 * Keeps, for each card pool index, a source index into a list of file-name texts held once each,
 * and a number within that source. Readers bracket a file with BeginSource and EndSource, so
 * Record stamps each card with the current source, while Assign and the "H" line reader set a
 * card's source directly through AddSource. Reach grows both per-card arrays before a store.
 * Compare orders cards through sortPositions, a rank per source index that AddSource discards and
 * BuildSortOrder rebuilds on demand.
 */
#include "model/cards/CardSourceTable.h"

#include <string_view>

#include "foundation/memory/BlockAllocator.h"
#include "foundation/memory/CallbackSort.h"
#include "foundation/strings/HeapText.h"
#include "foundation/strings/String.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "platform/FilePath.h"

namespace vek {

// Pool indices of cards stay below this, so the arrays' sizes fit their 32-bit counts.
constexpr int64_t kCardIndexLimit = 0x7ffff000;

CardSourceTable::CardSourceTable()
{
    Init();
}

CardSourceTable::~CardSourceTable()
{
    Free();
}

void CardSourceTable::Init()
{
    // Free comes first so that Init also resets a table already in use; each setup step fills its
    // array only when its allocation succeeded.
    Free();
    // Slot 0 stands for "no source" and never holds a text.
    if (texts.Resize(1))
        texts.Set(0, nullptr);
    if (sources.Setup(kInitialCards, 1))
        sources.Fill(0);
    if (numbers.Setup(kInitialCards, kInitialNumberMaximum))
        numbers.Fill(0);
}

void CardSourceTable::Free()
{
    // Starts at 1 because slot 0 is never given a heap text.
    for (int32_t i = 1; i < texts.Count(); ++i)
        MemFree(texts.Get(i));
    texts.Free();
    sources.Free();
    numbers.Free();
    sortPositions.Free();
    current = 0;
}

int64_t CardSourceTable::StoredSize() const
{
    return sources.MemorySize() + numbers.MemorySize() + 72;
}

const char* CardSourceTable::SourceText(int32_t index) const
{
    if (index < 1 || index >= texts.Count())
        return nullptr;
    return static_cast<const char*>(texts.Get(index));
}

int32_t CardSourceTable::AddSource(const char* text, int32_t length)
{
    String wanted;
    // A null text or a length of 0 or less leaves `wanted` empty, so all such calls find or add
    // the same empty-text source.
    if (text && length > 0)
        wanted.AssignBytes(text, length);
    // Recently added sources are the likely ones, so the search runs from the last.
    for (int32_t i = texts.Count() - 1; i >= 1; --i) {
        if (CompareHeapTextNoCase(static_cast<const char*>(texts.Get(i)), wanted.CStr()) == 0)
            return i;
    }
    // Without slot 0, because Init could not allocate, no index can be handed out.
    if (texts.Count() < 1)
        return 0;
    HeapText copy = NewHeapText(wanted.CStr());
    // A null copy counts as running short of memory only for a non-empty text.
    if (!copy && !wanted.IsEmpty())
        return 0;
    int32_t index = texts.Count();
    if (!texts.Resize(index + 1)) {
        MemFree(copy);
        return 0;
    }
    texts.Set(index, copy);
    // The sources array must be able to hold the new index; if it cannot widen, the text is
    // dropped again and the table stays as it was.
    if (uint32_t(index) > sources.Maximum() && !sources.SetMaximum(index)) {
        MemFree(copy);
        (void)texts.Resize(index);
        return 0;
    }
    // A new text has no rank yet, so the ranks are dropped for Compare to rebuild.
    sortPositions.Free();
    return index;
}

void CardSourceTable::BeginSource(int32_t& previous, const FilePath& path)
{
    String name;
    path.GetFileName(name);
    BeginSourceText(previous, name.CStr());
}

void CardSourceTable::BeginSourceText(int32_t& previous, const char* name)
{
    // The current source goes out through `previous` before it is replaced, so EndSource(previous)
    // restores the enclosing source when files are read nested.
    previous = current;
    int32_t length = 0;
    while (name && name[length])
        ++length;
    current = AddSource(name, length);
}

bool CardSourceTable::Reach(uint32_t card)
{
    if (card >= kCardIndexLimit)
        return false;
    int32_t old = sources.Count();
    // Both arrays are checked because their counts can differ.
    if (int32_t(card) < old && int32_t(card) < numbers.Count())
        return true;
    // Growing past the card by a quarter of the old size plus 1024 keeps resizes rare for cards
    // that arrive in rising order: with 4096 entries, card 5000 makes both arrays 5000 + 1024 +
    // 1024 = 7048 long.
    int64_t wanted = int64_t(card) + old / 4 + 1024;
    if (wanted > kCardIndexLimit)
        wanted = kCardIndexLimit;
    int32_t n = int32_t(wanted);
    int32_t oldNumbers = numbers.Count();
    if (!sources.Resize(n))
        return false;
    // If numbers cannot grow, sources is shrunk back so both arrays keep their former sizes.
    if (!numbers.Resize(n)) {
        (void)sources.Resize(old);
        return false;
    }
    for (int32_t i = old; i < n; ++i)
        sources.Set(i, 0);
    for (int32_t i = oldNumbers; i < n; ++i)
        numbers.Set(i, 0);
    return true;
}

void CardSourceTable::Record(uint32_t card, int32_t number)
{
    // With no current source the card loses any source it had rather than keeping a stale one.
    if (current == 0) {
        Clear(card);
        return;
    }
    if (!Reach(card))
        return;
    sources.Set(int32_t(card), uint32_t(current));
    if (number < 0)
        number = 0;
    // The numbers array widens only for a number above its maximum; if it cannot widen, the card
    // keeps its source with number 0.
    if (uint32_t(number) > numbers.Maximum() && !numbers.SetMaximum(number))
        number = 0;
    numbers.Set(int32_t(card), uint32_t(number));
}

void CardSourceTable::Assign(uint32_t card, const char* text, int32_t length, int32_t number)
{
    int32_t saved = current;
    // The current source is switched for the one Record call and then restored, so an open
    // BeginSource bracket is unaffected.
    current = AddSource(text, length);
    Record(card, number);
    current = saved;
}

void CardSourceTable::Clear(uint32_t card)
{
    if (card < uint32_t(sources.Count()))
        sources.Set(int32_t(card), 0);
    if (card < uint32_t(numbers.Count()))
        numbers.Set(int32_t(card), 0);
}

bool CardSourceTable::ReadLine(TextReader& reader, uint32_t card)
{
    String text;
    (void)reader.NextFieldToString(text);
    int32_t number = 0;
    // The card is assigned even when the number field is malformed; the result combines both
    // checks.
    const bool read = ReadNumberField(reader, number);
    return AssignAsWritten(card, text.CStr(), text.Length(), number) && read;
}

bool CardSourceTable::ReadNumberField(TextReader& reader, int32_t& number)
{
    number = 0;
    bool read = true;
    if (reader.NextField() && reader.TokenLength() > 0) {
        const std::string_view digits(reader.Token(), size_t(reader.TokenLength()));
        // At most nine digits keep the value at or below 999999999, inside int32_t. A leading zero
        // is refused because WriteLine never writes one. "42" gives 4 and then 42, while "042" or
        // "4x" gives false and 0.
        read = digits.size() <= 9 && digits.front() != '0';
        for (char c : digits) {
            read = read && c >= '0' && c <= '9';
            number = read ? number * 10 + (c - '0') : 0;
        }
    }
    // Empty fields at the end are no fields (the writer leaves out an empty last one).
    while (reader.NextField())
        read = read && reader.TokenLength() == 0;
    return read;
}

bool CardSourceTable::AssignAsWritten(uint32_t card, const char* text, int32_t length, int32_t number)
{
    Assign(card, text, length, number);
    // Reads back what the table kept: AddSource may return an existing text that differs in case,
    // or 0, and Record may have stored 0 instead of the number.
    const char* kept = SourceText(CardSource(card));
    return length > 0 && kept != nullptr && std::string_view(kept) == std::string_view(text, size_t(length)) &&
           CardNumber(card) == number;
}

void CardSourceTable::WriteLine(TextWriter& writer, uint32_t card) const
{
    int32_t source = CardSource(card);
    // Cards without a source get no "H" line at all.
    if (source == 0)
        return;
    writer.PutText("H");
    writer.PutSeparator();
    writer.PutText(SourceText(source));
    // A number of 0 is left out, and ReadNumberField reads a missing field back as 0.
    if (int32_t number = CardNumber(card); number != 0) {
        writer.PutSeparator();
        writer.PutInt(number);
    }
    writer.EndRow();
}

int32_t CardSourceTable::CardSource(uint32_t card) const
{
    return card < kCardIndexLimit ? int32_t(sources.Get(int32_t(card))) : 0;
}

int32_t CardSourceTable::CardNumber(uint32_t card) const
{
    return card < kCardIndexLimit ? int32_t(numbers.Get(int32_t(card))) : 0;
}

void CardSourceTable::Format(String& out, uint32_t card) const
{
    out.AssignCStr("");
    int32_t source = CardSource(card);
    if (source == 0)
        return;
    out.AppendCStr(SourceText(source));
    int32_t number = CardNumber(card);
    if (number != 0) {
        out.AppendChar(':');
        out.AppendInt(number);
    }
}

namespace {

struct SourceSortContext {
    PointerArray* texts;
    DynArray* order;
};

int32_t CompareSourceTexts(void* context, int32_t i, int32_t j)
{
    // Positions i and j index `order`, which holds source indices; the texts those indices name
    // are what gets compared.
    auto* sort = static_cast<SourceSortContext*>(context);
    return CompareTextsNoCaseNullLast(static_cast<const char*>(sort->texts->Get(sort->order->Get(i))),
                                      static_cast<const char*>(sort->texts->Get(sort->order->Get(j))));
}

void SwapSourceOrder(void* context, int32_t i, int32_t j)
{
    static_cast<SourceSortContext*>(context)->order->SwapElements(i, j);
}

}  // namespace

void CardSourceTable::BuildSortOrder()
{
    // Source indices run from 1 to n, so slot 0 takes no part in the sort.
    int32_t n = texts.Count() - 1;
    DynArray order;
    // After any allocation failure sortPositions is left empty, which Compare treats as stale and
    // answers by comparing the texts themselves.
    if (n < 1 || !order.Resize(n) || !sortPositions.Resize(n + 1)) {
        sortPositions.Free();
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        order.Set(i, i + 1);
    SourceSortContext context{&texts, &order};
    SortCallbacks callbacks;
    callbacks.compare = CompareSourceTexts;
    callbacks.compareContext = &context;
    callbacks.swap = SwapSourceOrder;
    callbacks.swapContext = &context;
    QuickSortRange(callbacks, 0, n - 1);
    sortPositions.Set(0, 0);
    // Turns the sorted order into a rank per source index: with "b" at 1 and "A" at 2, order
    // becomes [2, 1], so sortPositions[2] = 1 and sortPositions[1] = 2, and slot 0 keeps rank 0.
    for (int32_t i = 0; i < n; ++i)
        sortPositions.Set(order.Get(i), i + 1);
}

int32_t CardSourceTable::Compare(uint32_t a, uint32_t b)
{
    int32_t sourceA = CardSource(a);
    int32_t sourceB = CardSource(b);
    if (sourceA != sourceB) {
        if (sourceA == 0 || sourceB == 0)
            return sourceA == 0 ? -1 : 1;
        // A count that differs from the texts' count means the ranks are missing or stale.
        if (sortPositions.Count() != texts.Count())
            BuildSortOrder();
        int32_t positionA, positionB;
        if (sortPositions.Count() == texts.Count()) {
            positionA = sortPositions.Get(sourceA);
            positionB = sortPositions.Get(sourceB);
        } else {
            // Without memory for the order, compare the texts themselves.
            positionA = CompareTextsNoCaseNullLast(SourceText(sourceA), SourceText(sourceB));
            // The comparison's sign goes into positionA, set against 0, so the shared test below
            // decides on it.
            positionB = 0;
        }
        if (positionA != positionB)
            return positionA < positionB ? -1 : 1;
    }
    // With the same source, or texts that compare equal, the card numbers decide.
    int32_t numberA = CardNumber(a);
    int32_t numberB = CardNumber(b);
    return numberA < numberB ? -1 : (numberA > numberB ? 1 : 0);
}

}  // namespace vek
