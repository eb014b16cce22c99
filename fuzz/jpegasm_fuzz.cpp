// The JPEG inspector on arbitrary bytes: read and walk the file, then write a copy with comments added and
// segments dropped by the input's last byte, and read the copy again. Every failure must be a false result
// with a message, a parsed file can always be copied, and a copy starts with the start-of-image marker and
// ends with the end-of-image marker.

#include "documents/jpegasm.h"
#include "fuzzfiles.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using vermalto::clsJPEGasm;
using vermalto::fuzz::ReadFile;
using vermalto::fuzz::ScratchFolder;
using vermalto::fuzz::WriteFile;

const ScratchFolder& Folder() {
    static const ScratchFolder folder;
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string source = Folder().File("source.jpg");
    const std::string copy = Folder().File("copy.jpg");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    WriteFile(source, bytes);

    clsJPEGasm jpeg;
    if (!jpeg.ReadInJPEGfile(source)) {
        if (jpeg.ErrorMsg().empty()) std::abort();
        return 0;
    }
    (void)jpeg.FullReport();
    const std::uint8_t switches = size > 0 ? data[size - 1] : 0;
    jpeg.SetRemoveAllAppHeaders(switches & 1);
    jpeg.SetRemoveExifHeader(switches & 2);
    jpeg.SetRemovePhotoShopHeader(switches & 4);
    if (switches & 8) jpeg.RemoveAllComments();
    if (switches & 16) jpeg.AddComment(bytes.substr(0, switches % 64));
    if (switches & 32) jpeg.SetComment(1, "");

    if (!jpeg.WriteOutJPEGfile(copy)) {
        if (jpeg.ErrorMsg().empty()) std::abort();
        if (jpeg.ParsedWithoutProblems()) std::abort();  // nothing else can refuse a copy of a parsed file
        return 0;
    }
    const std::string written = ReadFile(copy);
    if (written.size() < 4 || written.compare(0, 2, "\xFF\xD8") != 0 ||
        written.compare(written.size() - 2, 2, "\xFF\xD9") != 0) {
        std::abort();
    }
    clsJPEGasm again;
    if (!again.ReadInJPEGfile(copy) && again.ErrorMsg().empty()) std::abort();
    return 0;
}
