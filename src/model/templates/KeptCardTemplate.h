// KeptCardTemplate: the card window's layout template with its key lines kept as read.
#pragma once

#include "foundation/streams/KeptLines.h"
#include "model/templates/Template.h"

namespace vek {

// The template of the card window's layout (kind 10) in a program without the analysis layer, which
// registers the kind's own class (CardTemplate): its key lines are kept as read and written back
// after the header line, so that no base loses them.
class KeptCardTemplate : public Template {
public:
    explicit KeptCardTemplate(Base& base);
    ~KeptCardTemplate() override;

    void Reset() override;
    bool ReadKeyLine(TextReader& reader, const TemplateReadContext& context) override;
    // A kept line comes back as read, however often its key stands.
    bool KeyRepeats(std::string_view key) const override;
    void WriteDefinition(TextWriter& writer) const override;
    std::unique_ptr<Template> MakeEmpty() const override;

    const vek::KeptLines& KindKeyLines() const { return kindLines; }

private:
    vek::KeptLines kindLines;
};

}  // namespace vek
