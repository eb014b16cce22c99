// The PDF writer driven by arbitrary calls of its public members: values it refuses throw
// std::invalid_argument, and every document it returns is whole (header, cross-reference table found at
// startxref, end marker). A sample of the documents (the first, then every VERMALTO_FUZZ_QPDF_EVERY-th,
// 1000 by default) is saved and must pass `qpdf --check`.

#include "documents/bitmap.h"
#include "documents/pdf.h"
#include "fuzzfiles.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

using namespace vermalto;
using vermalto::fuzz::ScratchFolder;

// A single scratch folder, built on first use and kept for the whole run; the qpdf check writes
// both its document and its report there, overwriting them each time.
const ScratchFolder& Folder() {
    static const ScratchFolder folder;
    return folder;
}

// Page sized values mostly, sometimes any float at all (infinities, NaN, 1e38) or one near the limit.
float TakeCoordinate(FuzzedDataProvider& input) {
    // Eight cases with equal weight: case 0 is any float the bytes give, case 1 one of five edge
    // values, and the six remaining cases a quarter step between -750 and 750 (3000 / 4 = 750).
    switch (input.ConsumeIntegralInRange(0, 7)) {
        case 0:
            return input.ConsumeFloatingPoint<float>();
        case 1:
            return input.PickValueInArray(
                {kLargestCoordinate, -kLargestCoordinate, 9.3e18f, 1e-40f, 0.0005f});
        default:
            return static_cast<float>(input.ConsumeIntegralInRange(-3000, 3000)) / 4.0f;
    }
}

// Zero widths and heights are allowed, so empty bitmaps reach the picture members. Each pixel
// costs one bool and, when it is true, four bytes for its value; otherwise it stays 0.
MemoryBitmap TakeBitmap(FuzzedDataProvider& input) {
    const int width = input.ConsumeIntegralInRange(0, 9);
    const int height = input.ConsumeIntegralInRange(0, 6);
    MemoryBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, input.ConsumeBool() ? input.ConsumeIntegral<std::uint32_t>() : 0);
    }
    return bitmap;
}

// One public member per step, chosen by a number from 0 to 24, with 24 going to the handler case.
// Where several xy() calls are arguments of one call, the language leaves their order open, so
// which bytes land in which argument depends on the build, not on the input.
void Call(clsPDF& pdf, FuzzedDataProvider& input) {
    const auto text = [&](std::size_t longest) { return input.ConsumeRandomLengthString(longest); };
    const auto xy = [&] { return TakeCoordinate(input); };
    switch (input.ConsumeIntegralInRange(0, 24)) {
        case 0:
            pdf.PrintLine(text(60));
            break;
        case 1:
            pdf.PrintText(text(300));
            break;
        case 2:
            pdf.NewPage(input.ConsumeIntegral<std::int16_t>(),
                        input.ConsumeIntegralInRange<std::int16_t>(-2, 90));
            break;
        case 3:
            pdf.Clear(input.ConsumeIntegral<std::int16_t>(),
                      input.ConsumeIntegralInRange<std::int16_t>(-2, 90));
            break;
        case 4:
            pdf.SetLinesPerPage(input.ConsumeIntegralInRange<std::int16_t>(-2, 90));
            break;
        case 5:
            pdf.SetFontSize(input.ConsumeIntegral<std::int16_t>());
            break;
        case 6:
            pdf.SetPaperSize(input.ConsumeIntegralInRange(-1, 10));
            break;
        case 7:
            pdf.SetOrientation(input.ConsumeIntegralInRange(0, 2));
            break;
        case 8:
            input.ConsumeBool() ? pdf.SetWidth(xy()) : pdf.SetHeight(xy());
            break;
        case 9:
            input.ConsumeBool() ? pdf.SetLeftMargin(xy()) : pdf.SetTopMargin(xy());
            break;
        case 10:
            pdf.SetDrawWidth(xy());
            break;
        case 11: {
            const auto colour = input.ConsumeIntegral<std::int32_t>();
            switch (input.ConsumeIntegralInRange(0, 2)) {
                case 0:
                    pdf.SetColor(colour);
                    break;
                case 1:
                    pdf.SetDrawColor(colour);
                    break;
                default:
                    pdf.SetFillColor(colour);
                    break;
            }
            break;
        }
        case 12:
            pdf.SetFillMode(input.ConsumeIntegralInRange(-2, 3));
            break;
        case 13:
            pdf.MoveTo(xy(), xy());
            break;
        case 14:
            pdf.DrawLineTo(xy(), xy());
            break;
        case 15:
            pdf.DrawCurveTo(xy(), xy(), xy(), xy(), xy(), xy());
            break;
        case 16:
            pdf.DrawLine(xy(), xy(), xy(), xy());
            break;
        case 17:
            pdf.DrawBox(xy(), xy(), xy(), xy(), input.ConsumeIntegralInRange(-2, 3));
            break;
        case 18:
            pdf.DrawCircle(xy(), xy(), xy(), input.ConsumeIntegralInRange(-2, 3));
            break;
        case 19:
            // The last value is either exactly 0 or any coordinate, so the plain case comes up
            // often.
            pdf.DrawText(xy(), xy(), text(40), input.ConsumeBool() ? 0.0f : xy());
            break;
        case 20: {
            // Separate declarators run in order, so x, y, w and h take the input's bytes in a
            // fixed sequence, unlike the arguments above.
            const float x = xy(), y = xy(), w = xy(), h = xy();
            const MemoryBitmap bitmap = TakeBitmap(input);
            const bool grey = input.ConsumeBool();
            switch (input.ConsumeIntegralInRange(0, 3)) {
                case 0:
                    pdf.DrawPicture(x, y, w, h, bitmap, grey);
                    break;
                case 1:
                    pdf.DrawPicture4(x, y, w, h, bitmap, grey);
                    break;
                case 2:
                    pdf.DrawPicture2(x, y, w, h, bitmap, grey);
                    break;
                default:
                    pdf.DrawPicture1(x, y, w, h, bitmap, grey);
                    break;
            }
            break;
        }
        case 21:
            pdf.DrawShape(input.ConsumeIntegralInRange(-2, 3));
            break;
        case 22:
            pdf.SetNewPageString(text(4));
            break;
        case 23:
            pdf.SetDropBlankPages(input.ConsumeBool());
            break;
        default: {
            // Drawing under and over the text of every page from now on; a handler that throws would break
            // off the page it was called for, a fault of the caller.
            const auto inside = [](float v) { return std::fabs(v) <= kLargestCoordinate ? v : 0.0f; };
            const float x = inside(xy()), y = inside(xy());
            if (input.ConsumeBool()) {
                // The handler holds pdf by reference; pdf lives until the end of the run, so every
                // later page that calls it still finds it.
                pdf.SetPageStartedHandler([&pdf, x, y] { pdf.DrawBox(x, y, 20, 10, -1); });
            } else {
                pdf.SetPageFinishedHandler([&pdf, x, y] { pdf.DrawLine(0, 0, x, y); });
            }
            break;
        }
    }
}

// The document passes when it starts with the header at offset 0, ends in the 7 bytes "\r%%EOF\r",
// and has a last "\rstartxref\r" followed by a number that points at "xref\r" inside the document.
void CheckWhole(const std::string& doc) {
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "document not whole: %s\n", what);
        std::abort();
    };
    if (doc.rfind("%PDF-1.1\r", 0) != 0) fail("header");
    // The size test comes first, so that doc.size() - 7 cannot wrap around for documents shorter
    // than 7 bytes.
    if (doc.size() < 7 || doc.compare(doc.size() - 7, 7, "\r%%EOF\r") != 0) fail("end marker");
    const std::size_t startxref = doc.rfind("\rstartxref\r");
    if (startxref == std::string::npos) fail("startxref");
    // The number starts 11 characters on, just after "\rstartxref\r". When no digits follow,
    // strtoull gives 0, and offset 0 holds the header, so the xref test below fails.
    const unsigned long long xref = std::strtoull(doc.c_str() + startxref + 11, nullptr, 10);
    if (xref >= doc.size() || doc.compare(xref, 5, "xref\r") != 0) fail("xref position");
}

void CheckWithQpdf(const std::string& doc) {
    // The counter lives across all runs. The first document (count 0) is always checked, then
    // every every-th, so with 1000 the checked ones are the 1st, 1001st and so on.
    static long documents = 0;
    // Values below 1 become 1, so the modulo below never divides by zero, and in that case every
    // document is checked.
    static const long every = std::max(1L, vermalto::fuzz::EnvNumber("VERMALTO_FUZZ_QPDF_EVERY", 1000));
    if (documents++ % every != 0) return;
    const std::string path = Folder().File("document.pdf");
    const std::string report = Folder().File("qpdf.txt");
    vermalto::fuzz::WriteFile(path, doc);
    const int status = vermalto::fuzz::RunTool({"qpdf", "--check", path}, report);
    if (status != 0) {
        std::fprintf(stderr, "qpdf --check ended with %d:\n%s\n", status,
                     vermalto::fuzz::ReadFile(report).c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // A fixed clock, so that the same input always gives the same document bytes.
    clsPDF pdf([] { return PdfTimestamp{2024, 3, 9, 14, 5, 7}; });
    // At most 200 calls; the loop also stops as soon as the input is used up.
    for (int calls = 0; calls < 200 && input.remaining_bytes() > 0; ++calls) {
        try {
            Call(pdf, input);
        } catch (const std::invalid_argument&) {
            // A refused value; the document goes on unchanged.
        }
    }
    // The document is taken only after every call, refused ones included, has run.
    const std::string doc = pdf.Value();
    CheckWhole(doc);
    if (pdf.Value() != doc) std::abort();  // a finished copy is handed out again unchanged
    CheckWithQpdf(doc);
    return 0;
}
