// BatchLineSource: the window or computation whose shown card lines a batch operation takes.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/AnalysisComputation.h"

namespace vek {

class Base;
class CardTransformation;

// What the aggregation and the transformation ask of their source (an analysis window's
// SummarizeCards and ChangeCards hooks, or a computation run without a window).
class BatchLineSource {
public:
    virtual ~BatchLineSource();
    // Gives every shown line, card by card in key order, until the reader stops; false then.
    virtual bool ReadLines(ShownLineReader& reader) = 0;
    // How many lines ReadLines gives.
    virtual int64_t CountLines();
    // The name the operation log gives the source.
    virtual const char* Name() const = 0;
    // A source whose lines are a working copy of its own (the card window, which writes the base only
    // when it is saved) answers how many lines it shows, and a transformation changes that copy
    // through TransformOwnLines instead of the base. The others answer -1 and are read.
    virtual int32_t OwnLineCount() const { return -1; }
    // Applies the transformation's changes to the working copy; false (message pending) when it could not.
    virtual bool TransformOwnLines(CardTransformation& transformation)
    {
        (void)transformation;
        return false;
    }
};

// The lines of the last result of a computation.
class ComputationLineSource final : public BatchLineSource {
public:
    ComputationLineSource(const AnalysisComputation& computation, const char* name)
        : computation(computation), name(name ? name : "")
    {
    }
    ~ComputationLineSource() override;
    bool ReadLines(ShownLineReader& reader) override { return computation.ReadShownLines(reader); }
    int64_t CountLines() override { return computation.CountShownLines(); }
    const char* Name() const override { return name.c_str(); }

private:
    const AnalysisComputation& computation;
    std::string name;
};

// Every line of every card of the base, card by card in key order (date bucket by date bucket): the
// lines the base's own window stands for.
class BaseLineSource final : public BatchLineSource {
public:
    BaseLineSource(Base& base, const char* name) : base(base), name(name ? name : "") {}
    ~BaseLineSource() override;
    bool ReadLines(ShownLineReader& reader) override;
    const char* Name() const override { return name.c_str(); }

private:
    Base& base;
    std::string name;
};

}  // namespace vek
