/*
 * Serves line graphics elements one per call by running the shared reader with a single client
 * object that lives as long as the program. What the reader meets between elements comes back
 * through the client's callbacks and ends in the shared tables LINEFILES, BLOCK and DRAW, so a
 * caller has to use those values before its next call changes them. Opening a file resets the
 * layer name, the pen scale and the vertical exaggeration.
 */
#include "tlv_isoblnrd.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "grastate.h"
#include "isoblk.h"
#include "isoblnwt.h"
#include "foundation/formats/linefile_reader.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {

namespace {

std::function<void(std::string_view)> g_commentWatcher;

class ToolboxClient final : public LINEREAD::Client {
  public:
    std::string_view section() const override { return "GRAPHIK"; }
    int32_t damageMessage() const override { return 40; }
    void emptyComments() override { LINEFILES.comments = 0; }
    void addComment(std::string_view line) override {
        if (g_commentWatcher) g_commentWatcher(line);
        LineFileTables& t = LINEFILES;
        // The count is shared state, so it is brought into 0 to 5 before it serves as an index. A
        // full table moves up by one: with c1 to c5 held, adding c6 leaves c2 to c6.
        t.comments = std::clamp(t.comments, 0, 5);
        if (t.comments == 5) {
            for (size_t k = 0; k < 4; ++k) t.comment[k] = t.comment[k + 1];
            t.comments = 4;
        }
        t.comment[static_cast<size_t>(t.comments++)] = FIXEDTEXT::fit(line, 72);
    }
    void extraLines(int32_t count, const std::array<std::string, 20>& lines) override {
        LINEFILES.extraCount = count;
        for (int32_t k = 0; k < count; ++k)
            LINEFILES.extra[static_cast<size_t>(k)] = FIXEDTEXT::fit(lines[static_cast<size_t>(k)], 32);
    }
    bool opened(bool objectFile) override {
        BLOCK.layer = std::string(32, ' ');
        LINEFILES.penScale = 1.0f;
        DRAW.verticalExaggeration = 1.0f;
        return objectFile && DRAW.insertionX > -5.0e37;
    }
    void control(const std::string& text) override {
        const std::string t = FIXEDTEXT::fit(text, 32);
        if (t[0] == '\x1b' && t[1] == 'p') {
            std::string rest = t.substr(2);
            float v = 0.0f;
            int32_t flag = 0;
            GEOREA(rest, v, flag);
            // A scale that cannot be read counts as 1 and the rest is held to 0.1 to 5, so 7 gives
            // 5. The return below keeps the layer name as it was.
            if (flag != 0 || !std::isfinite(v)) v = 1.0f;
            LINEFILES.penScale = std::clamp(v, 0.1f, 5.0f);
            LINEFILES.pendingPen = true;
            return;
        }
        BLOCK.layer = t;
    }
    void objectReference() override { BLOCK.layer = FIXEDTEXT::fit("TLV-Object", 32); }
    void place(double& x, double& y, double xr, double yr) override {
        // Insertion 100, scale 2 and reference 10 take x = 13 to 100 + 2 * 3 = 106.
        const double d = DRAW.plotScale;
        x = DRAW.insertionX + d * (x - xr);
        y = DRAW.insertionY + d * (y - yr);
    }
    double cut() const override { return DRAW.verticalExaggeration; }
    void setCut(double factor) override { DRAW.verticalExaggeration = static_cast<float>(factor); }
    void setInsertion(double x, double y) override {
        DRAW.insertionX = x;
        DRAW.insertionY = y;
    }
    bool missingInclude(const std::string& name) override {
        std::string shown = name;
        // The step of 55 counts the break just inserted, so full lines have 54 characters; a name
        // of 120 gets breaks at 54 and 109.
        if (shown.size() > 60)
            for (size_t at = 54; at < shown.size(); at += 55) shown.insert(at, "\n");
        shown += INSTALL.language == 1 ? " not found, continue?" : " nicht gefunden, fortsetzen?";
        return DAFFIRM(shown, 2);
    }
    bool tooManyPointsFail() const override { return true; }
    double dateSeconds(const std::string& date) const override {
        std::string d = date;
        double t = 0.0;
        GEODAD(d, t, 1);
        return t;
    }
    void progress(std::string_view caption, float percent) override { GEOWORK(caption, percent); }
};

}  // namespace

void watchComments(std::function<void(std::string_view)> watcher) {
    g_commentWatcher = std::move(watcher);
}

void ISOBLNRD(std::string& file, int32_t& np, int32_t& pen, float& value, int32_t& first, int32_t& second,
              int32_t& kind, std::string& text, std::span<double> x, std::span<double> y, int32_t& status) {
    static ToolboxClient client;
    LINEFILE::ElementHeader e;
    LINEREAD::read(client, file, e, x, y, status);
    // After an error the count is 0 whatever the header holds, so a caller's loop over points does
    // nothing.
    np = status > 0 ? 0 : e.np;
    pen = e.pen;
    value = e.value;
    first = e.colour;
    second = e.type;
    kind = e.kind;
    text = FIXEDTEXT::fit(e.text, 32);
}

}  // namespace TLV
