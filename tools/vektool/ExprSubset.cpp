// vek-tool expr subset: a subset expression's canonical text and what it admits in a dimension of a base.
#include "ExprCommand.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "foundation/memory/BitSet.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "model/dimensions/Component.h"
#include "model/selections/ComponentExpression.h"

namespace vektool {

// Prints the canonical text (blanks around the operators), then the admitted components of the
// dimension one a line in the tree's pre-order: "\" for the root (lines without a component of the
// dimension), the code for every other component.
int ExprSubset(const ExprOptions& options)
{
    if (options.basePath == nullptr)
        return PrintMessage(kExitUsage, vek::message::kToolSubsetNeedsBase);
    OpenedBase base = LoadFile(CommandLinePath(options.basePath));
    if (!base)
        return ReportFailure(vek::message::kCannotOpen, options.basePath);
    int32_t d = options.dimension - 1;
    vek::ComponentExpression expression;
    std::vector<vek::Message> told;
    bool compiled = false;
    {
        HeldMessages holder;
        compiled = expression.Compile(*base, d, options.text);
        told = std::move(holder.held);
    }
    if (!compiled) {
        // The refusal is the last message the compiler told.
        if (told.empty())
            return ReportUnfinished(options.text.c_str());
        PrintMessage(told.back());
        vek::ClearError();
        return kExitFailed;
    }
    vek::String text;
    expression.FormatText(*base, d, text, " ");
    std::printf("%s\n", text.CStr());

    const vek::RecordPool& pool = base->ComponentPool();
    vek::BitSet admitted(pool.ElementCount());
    admitted.SetAll(0);
    expression.Run(*base, d, admitted);
    const vek::Component* root = base->Root(d);
    const vek::Component* c = root;
    do {
        if (admitted.GetBit(int32_t(c->number)))
            std::printf("%s\n", c->IsRoot() ? "\\" : c->code);
        c = c->NextInSubtree(pool, root);
    } while (c != root);
    return 0;
}

}  // namespace vektool
