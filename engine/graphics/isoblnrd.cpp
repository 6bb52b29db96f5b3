// The engine's reader of line graphics files: the shared reader with the
// engine's line-file annex as its client.
#include <algorithm>
#include <string>

#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/linegraphics/line_annex.h"
#include "foundation/formats/linefile_reader.h"
#include "linegraphics.h"
#include "foundation/base/subsystem.h"

namespace {

// The client keeps no data of its own. What the shared reader reports is stored in LINE_ANNEX,
// where the callers of ISOBLNRD pick up comments, extra lines and the object name after each
// element.
class EngineClient final : public LINEREAD::Client {
  public:
    std::string_view section() const override { return "GEOISOL"; }
    int32_t damageMessage() const override { return 180; }
    void emptyComments() override { LINE_ANNEX.ncom = 0; }
    void addComment(std::string_view line) override { pushCommentLine(line); }
    // The count must not exceed 20, the size of the array handed over. Entries of atttext beyond
    // the count keep their earlier text, so readers have to go by natt.
    void extraLines(int32_t count, const std::array<std::string, 20>& lines) override {
        LINE_ANNEX.natt = count;
        for (int32_t k = 0; k < count; ++k) LINE_ANNEX.atttext[static_cast<size_t>(k)] = lines[static_cast<size_t>(k)];
    }
    // The name is blanked for each opened file, so the last object of one file does not carry over
    // to the first elements of the next.
    bool opened(bool objectFile) override {
        LINE_ANNEX.objectName.assign(32, ' ');
        return objectFile;
    }
    // A text-only element names the object of the elements that follow.
    void control(const std::string& text) override { LINE_ANNEX.objectName = FIXEDTEXT::fit(text, 32); }
    void objectReference() override { LINE_ANNEX.objectName = FIXEDTEXT::fit("TLV-Object", 32); }
    void place(double& x, double& y, double xr, double yr) override {
        // A placed drawing without a scale of its own keeps its size.
        const double s = LINE_ANNEX.placementScale == 0 ? 1.0 : LINE_ANNEX.placementScale;
        // The reference point lands on the insertion point and distances from it are scaled. With
        // insertion x 100, scale 2 and reference x 10, a point at 15 goes to 100 + 2 * 5 = 110.
        x = LINE_ANNEX.placementX + s * (x - xr);
        y = LINE_ANNEX.placementY + s * (y - yr);
    }
    double cut() const override { return LINE_ANNEX.cutFactor; }
    void setCut(double factor) override { LINE_ANNEX.cutFactor = factor; }
    void setInsertion(double x, double y) override {
        LINE_ANNEX.placementX = x;
        LINE_ANNEX.placementY = y;
    }
    // A missing include ends the reading.
    bool missingInclude(const std::string&) override { return false; }
    bool tooManyPointsFail() const override { return false; }
    double dateSeconds(const std::string& date) const override {
        std::string d = date;
        double t = 0.0;
        GEODAD(d, t, 1);
        return t;
    }
};

}  // namespace

// The file argument works in both directions: callers loop until it comes back blank, and pass the
// word close to end reading early. The element's fields are copied even when status reports an
// error, so status has to be tested before they are used.
void ISOBLNRD(std::string& file, LineElementHeader& element, std::span<double> x, std::span<double> y,
              int32_t& status) {
    static EngineClient client;
    LINEFILE::ElementHeader e;
    LINEREAD::read(client, file, e, x, y, status);
    element.np = e.np;
    element.pen = e.pen;
    element.value = e.value;
    element.colour = e.colour;
    element.type = e.type;
    element.kind = e.kind;
    element.text = e.text;
}

// This resets the shared reader only; the values in LINE_ANNEX stay as they are.
void resetIsoblnrd() {
    LINEREAD::reset();
}

VELDRA_SUBSYSTEM_AT(line_graphics_reader, resetIsoblnrd, kOpenFiles)
