// CommandOptions: reading a command's words against its option table.
#include "files/commands/CommandOptions.h"

#include <cstdint>

#include "files/commands/CommandInterpreter.h"
#include "foundation/messages/PendingError.h"

namespace vek {

bool ReadCommandNumber(std::string_view word, int32_t least, int32_t most, int32_t& value)
{
    // Ten digits at most keep the int64 sum from overflowing before the range check; "0042" with
    // least 1 and most 100 gives 42, and on false `value` is left as it was.
    if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    int64_t number = 0;
    for (char digit : word)
        number = number * 10 + (digit - '0');
    if (number < least || number > most)
        return false;
    value = int32_t(number);
    return true;
}

void ReadCommandOptions(CommandWords& words, std::span<const CommandOption> options,
                        const std::function<bool(const std::string& word)>& plain,
                        const std::function<void(const std::string& word)>& refuse)
{
    // A pending error stops the reading, so words after it are neither applied nor refused.
    while (words.More() && !IsErrorPending()) {
        const std::string& word = words.Take();
        const CommandOption* found = nullptr;
        for (const CommandOption& option : options) {
            // The first table entry that matches wins.
            if (CommandOptionIs(word, option.name)) {
                found = &option;
                break;
            }
        }
        if (found != nullptr) {
            // An option whose value the line does not give is refused: taken as empty it would
            // stand for a value nobody wrote.
            if (found->value == CommandOptionValue::None) {
                found->apply(std::string());
            } else if (found->value == CommandOptionValue::NextWord && words.More()) {
                found->apply(words.Take());
            } else if (found->value == CommandOptionValue::NextTwoWords && words.Left() >= 2) {
                // The first word is taken in its own statement so that the two Take calls run in
                // line order; inside one argument list their order would be unspecified.
                const std::string first = words.Take();
                found->applyTwo(first, words.Take());
            } else {
                // An option word with too few words after it, such as "-file" at the end of the
                // line.
                refuse(word);
            }
        } else if (IsCommandOption(word) || !plain(word)) {
            refuse(word);
        }
    }
}

}  // namespace vek
