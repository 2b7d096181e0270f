// CommandOptions: the option table of a command and the one loop that reads a command's words
// against it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vek {

class CommandWords;

// Whether an option takes the word after it as its value, or the two words after it (aggregate's
// "-dim NAME LEVEL").
enum class CommandOptionValue { None, NextWord, NextTwoWords };

// One option a command takes: its name (compared without regard to case, over the whole word) and what
// it does with its value (empty for an option without one); an option of two words gives them to
// `applyTwo` instead.
struct CommandOption {
    std::string_view name;
    CommandOptionValue value;
    std::function<void(const std::string& value)> apply;
    std::function<void(const std::string& first, const std::string& second)> applyTwo = nullptr;
};

// A whole number from `least` to `most`, written as decimal digits and nothing else; false (the
// value untouched) for any other word.
[[nodiscard]] bool ReadCommandNumber(std::string_view word, int32_t least, int32_t most, int32_t& value);

// Takes the command's remaining words in order. An option of the table is applied as it comes; any
// other word that looks like an option (IsCommandOption), an option whose values the line does not
// give, and a plain word that `plain` does not take (it answers false), is refused, so that refusals
// are reported in the order of the words. A word refused with a number of its own (an error left
// pending by `apply` or `plain`) ends the reading. This is the one reader of a command's words: the
// command language's commands, and the words of `aggregate` and `transform` on every road.
void ReadCommandOptions(CommandWords& words, std::span<const CommandOption> options,
                        const std::function<bool(const std::string& word)>& plain,
                        const std::function<void(const std::string& word)>& refuse);

}  // namespace vek
