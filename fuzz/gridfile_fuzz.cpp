// The grid's own file from arbitrary bytes: reading never fails other than by saying so, and what it reads,
// loaded into a grid and saved again, reads back the same.

#include "fuzzfiles.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridfile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace vermalto;

bool SameContent(const GridFileContent& a, const GridFileContent& b) {
    if (a.columns.size() != b.columns.size() || a.rows.size() != b.rows.size()) return false;
    for (std::size_t i = 0; i < a.columns.size(); ++i) {
        if (a.columns[i].key != b.columns[i].key || a.columns[i].caption != b.columns[i].caption)
            return false;
    }
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        if (a.rows[i].cells != b.rows[i].cells) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFolder folder;
    const std::string input = folder.File("input.fil");
    fuzz::WriteFile(input, std::string_view(reinterpret_cast<const char*>(data), size));
    const auto content = ReadGridFile(QString::fromStdString(input));
    if (!content) return 0;

    Grid grid(QStringLiteral("GridNTv2Sys"));
    if (!grid.LoadGridFile(QString::fromStdString(input))) std::abort();  // read once, must load too
    const std::string saved = folder.File("saved.fil");
    if (!grid.SaveGridFile(QString::fromStdString(saved))) std::abort();
    const auto again = ReadGridFile(QString::fromStdString(saved));
    if (!again || !SameContent(*content, *again)) std::abort();
    return 0;
}
