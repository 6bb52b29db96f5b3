// The contour modes of the map: the boundary polygon (FLAPKTR) and the
// perturbation lines (FLAPKTS).
#include <algorithm>
#include <cmath>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "geoipold.h"
#include "toolbox/compose/graevent.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "measured_tools.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"

namespace TLV {
namespace {

// Commands of the contour editor as they arrive in MOUSE.editorMode. The first two are also the
// values of LineMode::sub, so the main loop stores the code directly.
constexpr int32_t kCreate = 1, kSelect = 2, kUndo = 3, kZoom = 4, kZoomBack = 5, kUndoAll = 6, kSave = 7, kNext = 8;

// State of one run of either mode. The list is flat: a count, that many point numbers, the next
// count and so on up to a 0; a negative count marks an inner contour. {4, 1, 2, 3, 4, -3, 7, 8, 9,
// 0} holds an outer contour of four points and an inner one of three. The line being drawn is kept
// apart in line and enters the list through complete().
struct LineMode {
    bool boundary = true;  // FLAPKTR; else FLAPKTS
    MapLoop loop;
    MeasuredRun* run = nullptr;
    std::vector<int32_t>* list = nullptr;
    // Together with npAtStart this is what restore() in lineMode needs to give the run back its
    // earlier list and point count.
    std::vector<int32_t> saved;    // the list as it was, up to its ending 0
    std::vector<int32_t> line;     // the open line's points
    // Newest last, because undoPoint compares its last element with the point being undone.
    std::vector<int32_t> created;  // the points created in this run of the mode
    int32_t kind = 1;              // the open contour: 1 outer, 2 inner
    int32_t sub = kSelect;
    // Copied to the EDITOR flags before each pick; nextAllowed has an effect for perturbation
    // lines only.
    bool saveAllowed = true, nextAllowed = false;
    int32_t npAtStart = 0;
    // ended stops the main loop at its next test; result is what the caller receives as saved.
    bool ended = false, result = false;

    MeasuredRun& r() { return *run; }
    std::vector<int32_t>& l() { return *list; }
    int32_t colour() const { return boundary ? 2 : 7; }
    // The position of the list's ending 0: the open line's count slot.
    size_t slot() const {
        // Steps from count to count by its absolute value plus one: in the list shown above from 0
        // to 5 to 9.
        size_t p = 0;
        const std::vector<int32_t>& v = *list;
        while (p < v.size() && v[p] != 0) p += static_cast<size_t>(std::abs(v[p])) + 1;
        // A list without an ending 0 gives its last element. The list must not be empty, since
        // size() - 1 would wrap around; lineMode puts a 0 into an empty one first.
        return std::min(p, v.size() - 1);
    }
    // Point numbers count from 1 and are not checked here, so callers pass numbers between 1 and
    // np.
    double px(int32_t i) const { return run->x[static_cast<size_t>(i - 1)]; }
    double py(int32_t i) const { return run->y[static_cast<size_t>(i - 1)]; }
};

// Makes sure that the caller sees a positive status after a message, even if the failing service
// left 0 or less.
bool failed(std::string_view routine, int32_t& status) {
    if (status <= 0) status = 1;
    CATERR(routine);
    return false;
}

void status50(std::string_view text) {
    GRALEG(FIXEDTEXT::fit(text, 50));
}

std::string title(const LineMode& m) {
    const bool en = english();
    if (m.boundary)
        return m.sub == kCreate ? (en ? "Creation of boundary points" : "Randpunkt zus\xE4tzlich setzen")
                                : (en ? "Selection of boundary points" : "Randpunkt ausw\xE4hlen");
    return m.sub == kCreate ? (en ? "Creation of perturbation points" : "St\xF6rungspunkte zus\xE4tzlich setzen")
                            : (en ? "Selection of perturbation points" : "St\xF6rungspunkte ausw\xE4hlen");
}

std::string prompt(const LineMode& m) {
    const bool en = english();
    if (m.boundary)
        return m.sub == kCreate ? (en ? "Created boundary point:" : "Zus\xE4tzlich erzeugter Randpunkt:")
                                : (en ? "Selected boundary point:" : "Ausgew\xE4hlter Randpunkt:");
    return m.sub == kCreate ? (en ? "Created perturbation point:" : "Zus\xE4tzlicher St\xF6rungspunkt:")
                            : (en ? "Selected perturbation point:" : "Ausgew\xE4hler St\xF6rungspunkt:");
}

// Numbers outside 1 to np are left out, and their neighbours are then joined directly. A single
// remaining point is drawn with line kind 0, so that just its marker appears.
void polyline(const LineMode& m, const std::vector<int32_t>& points, bool closed, int32_t lineKind, int32_t marker,
              int32_t colour) {
    std::vector<double> x, y;
    for (int32_t i : points) {
        if (i < 1 || i > m.run->np) continue;
        x.push_back(m.px(i));
        y.push_back(m.py(i));
    }
    if (x.empty()) return;
    if (closed && x.size() >= 2) {
        x.push_back(x.front());
        y.push_back(y.front());
    }
    GRAFCT(x, y, static_cast<int32_t>(x.size()), x.size() >= 2 ? lineKind : 0, marker, colour);
}

// The entries of the list as point vectors with their counts.
std::vector<std::pair<int32_t, std::vector<int32_t>>> entries(const std::vector<int32_t>& v) {
    // The sign of the count is kept in the first member, because the drawing chooses the line kind
    // by it. The inner loop stops at the end of the vector if the last count promises more points
    // than there are.
    std::vector<std::pair<int32_t, std::vector<int32_t>>> e;
    for (size_t p = 0; p < v.size() && v[p] != 0;) {
        const auto n = static_cast<size_t>(std::abs(v[p]));
        std::vector<int32_t> pts;
        for (size_t k = 1; k <= n && p + k < v.size(); ++k) pts.push_back(v[p + k]);
        e.emplace_back(v[p], std::move(pts));
        p += n + 1;
    }
    return e;
}

void drawEntry(const LineMode& m, int32_t count, const std::vector<int32_t>& pts, int32_t colour) {
    // A boundary is closed back to its first point, with line kind 1 for outer and 2 for inner
    // contours; a perturbation line stays open.
    if (m.boundary) {
        polyline(m, pts, true, count > 0 ? 1 : 2, 3, colour);
    } else {
        polyline(m, pts, false, 1, 3, colour);
    }
}

void drawOpenLine(const LineMode& m) {
    polyline(m, m.line, false, m.boundary && m.kind == 2 ? 2 : 1, 3, m.colour());
}

// Called at the start and after each zoom. The map comes first because the lines lie over it, and
// the title last. Boundary contours appear in both modes, so perturbation lines are drawn with the
// boundary in view; the perturbation lines appear in their own mode only.
void redraw(LineMode& m, int32_t& status) {
    redrawMap(m.loop, status);
    if (status > 0) return;
    MeasuredRun& run = m.r();
    if (!run.river.empty() && run.river[0] >= 1) drawRiverList(run);
    if (!run.contour.empty() && run.contour[0] != 0)
        for (const auto& [count, pts] : entries(run.contour)) polyline(m, pts, true, count > 0 ? 1 : 2, 3, 2);
    if (!m.boundary)
        for (const auto& [count, pts] : entries(run.perturbation)) polyline(m, pts, false, 1, 3, 7);
    drawOpenLine(m);
    status50(title(m));
}

// Writes the open line into the list as a complete entry of the count.
bool complete(LineMode& m, int32_t count) {
    std::vector<int32_t>& v = m.l();
    const size_t s = m.slot();
    // The left side is the index of the new ending 0. The list does not grow, its length is the
    // capacity: with 10 elements and the slot at 5, three points put the 0 at index 9 and fit,
    // four would need index 10 and are refused.
    if (s + m.line.size() + 1 >= v.size()) return false;
    v[s] = count;
    for (size_t k = 0; k < m.line.size(); ++k) v[s + 1 + k] = m.line[k];
    v[s + 1 + m.line.size()] = 0;
    m.line.clear();
    return true;
}

void noPlace(const LineMode& m) {
    const bool en = english();
    status50(m.boundary ? (en ? "Sorry, no place" : "Schade, Speicherplatz ersch\xF6pft")
                        : (en ? "Sorry, not enough memory" : "Schade, Speicherplatz ersch\xF6pft"));
}

// Writes nothing: finished entries are already in the run's list, so accepting them means leaving
// without restore().
void endWithSave(LineMode& m) {
    m.ended = true;
    m.result = true;
}

bool isRiverPoint(const LineMode& m, int32_t i) {
    const MeasuredRun& run = *m.run;
    // The river points are taken as the block just before the added ones: with np 120, 5 added and
    // 30 river points, it runs from 86 to 115.
    const int32_t last = run.np - run.added;
    const int32_t first = last - run.riverPoints + 1;
    return run.riverPoints > 0 && i >= first && i <= last;
}

void addPoint(LineMode& m, int32_t i);

// The closing test of the boundary mode after a point was added.
void closeIfFirst(LineMode& m) {
    // A boundary is closed when its newest point equals its first one, whether that came from a
    // click or as the end of a river section.
    if (!m.boundary || m.line.size() < 2 || m.line.back() != m.line.front()) return;
    // The repeated point is dropped, so the entry names its start once: picks 4, 9, 12, 4 are
    // stored as 3, 4, 9, 12, or with -3 for an inner contour.
    m.line.pop_back();
    const auto k = static_cast<int32_t>(m.line.size());
    if (!complete(m, m.kind == 1 ? k : -k)) {
        noPlace(m);
        // Without room the closing point goes back, so the open line is as it was before the
        // attempt.
        m.line.push_back(m.line.front());
        return;
    }
    m.saveAllowed = true;
    // Any answer but the first leaves the mode running with an empty line, ready for the next
    // contour.
    if (ALTERL("Contour", "Save", "Next") == 1) {
        endWithSave(m);
        return;
    }
    m.loop.centre = true;
}

// A river section from the point just added to a point the user picks.
void riverSection(LineMode& m, int32_t i) {
    const bool en = english();
    // The German literal is split after \xFC because the letters b and e that follow are hex
    // digits and would be read as part of the escape.
    if (!DAFFIRM(en ? "Do you want to select a part of the river contour"
                    : "Wollen Sie einen Teil der Flusskontour \xFC" "bernehmen",
                 2))
        return;
    // entry points into this copy, so it has to live until the section has been collected.
    const auto rivers = entries(m.r().river);
    const std::vector<int32_t>* entry = nullptr;
    size_t p = 0;
    for (const auto& e : rivers) {
        const auto at = std::find(e.second.begin(), e.second.end(), i);
        if (at != e.second.end()) {
            entry = &e.second;
            p = static_cast<size_t>(at - e.second.begin());
            break;
        }
    }
    int32_t picked = 0;
    if (entry != nullptr) {
        status50(en ? "End of river section" : "Ende des Flussabschnitts");
        MeasuredRun& run = m.r();
        double x = m.px(i), y = m.py(i);
        // mode goes in as the kind of pick and comes back as the number of the picked point, which
        // is why it is used only when no event or window command ended the pick.
        int32_t mode = 2;
        bool event = false;
        COMPOSE::GRAPOINT(prompt(m), x, y, m.loop.numbers, std::span<const double>(run.x.data(), static_cast<size_t>(run.np)),
                          std::span<const double>(run.y.data(), static_cast<size_t>(run.np)),
                          std::span<const float>(run.value.data(), static_cast<size_t>(run.np)), m.loop.packedNames,
                          run.np, mode, event);
        if (!event && !windowCommand()) picked = mode;
        // Clears a command given during this pick so that it does not stay behind in the shared
        // mouse state.
        MOUSE.editorMode = 0;
    }
    const std::vector<int32_t>* at = entry;
    // Also reached when the pick was broken off: both ends must lie on the same river entry.
    if (at == nullptr || std::find(at->begin(), at->end(), picked) == at->end()) {
        DAFFIRM(en ? "No river point marked" : "Es wurde kein Flusspunkt markiert", 1);
        return;
    }
    const auto q = static_cast<size_t>(std::find(at->begin(), at->end(), picked) - at->begin());
    std::vector<int32_t> section;
    // The start point is already in the line and is left out; the picked one is included. From
    // position 2 to 5 this adds 3, 4, 5; from 6 back to 3 the second loop, which lowers k before
    // using it, adds 5, 4, 3. Equal positions add nothing.
    if (p < q) {
        for (size_t k = p + 1; k <= q; ++k) section.push_back((*at)[k]);
    } else if (q < p) {
        for (size_t k = p; k-- > q;) section.push_back((*at)[k]);
    }
    for (int32_t s : section) {
        if (s == 0) continue;
        // These points bypass the room test of addPoint; complete() tests the whole line again
        // before it is stored.
        m.line.push_back(s);
        polyline(m, {m.line[m.line.size() - 2], s}, false, 1, 3, m.colour());
    }
}

void addPoint(LineMode& m, int32_t i) {
    const size_t s = m.slot();
    // Room is needed for the count, the line with the new point and the ending 0. The test keeps
    // one more element free than complete() asks for that line.
    if (s + m.line.size() + 3 >= m.l().size()) {
        noPlace(m);
        return;
    }
    m.line.push_back(i);
    polyline(m, {i}, false, 0, 3, m.colour());
    if (m.line.size() >= 2) {
        const int32_t kind = m.boundary && m.kind == 2 ? 2 : 1;
        polyline(m, {m.line[m.line.size() - 2], i}, false, kind, 3, m.colour());
    }
    if (!m.boundary) {
        // A perturbation line can be stored or followed by another from its second point on.
        m.saveAllowed = m.nextAllowed = m.line.size() >= 2;
        return;
    }
    // The first point decides the kind of the whole contour, and with it the sign of its count.
    // Saving is locked until the contour closes.
    if (m.line.size() == 1) {
        m.kind = DAFFIRM(english() ? "Outer contour" : "Aussenkontur", 2) ? 1 : 2;
        m.saveAllowed = false;
    }
    // The river section has to come before the closing test, since it may bring the line back to
    // its first point.
    if (m.run->riverPoints > 0 && isRiverPoint(m, i)) riverSection(m, i);
    closeIfFirst(m);
}

// Undo of a point of the open line: a point created in this run goes
// again (the newest created one only, so that no other point is lost).
void undoPoint(LineMode& m) {
    MeasuredRun& run = m.r();
    const int32_t i = m.line.back();
    // Erasing means drawing the same segment again in the background colour, without a marker.
    if (m.line.size() >= 2) polyline(m, {m.line[m.line.size() - 2], i}, false, 1, 0, DRAW.background);
    m.line.pop_back();
    // Point numbers are array positions, so a created point can be taken out only at the very end
    // of the arrays. With 49 and 50 created, 50 has to go before 49.
    const bool createdLast = !m.created.empty() && m.created.back() == i && i == run.np;
    // A point that the line still uses elsewhere, such as its first one, has to keep its number
    // and is not removed.
    if (createdLast && std::find(m.line.begin(), m.line.end(), i) == m.line.end()) {
        polyline(m, {i}, false, 0, 3, DRAW.background);
        m.created.pop_back();
        --run.np;
    } else {
        // A point that stays gets its marker back in colour 1, in place of the colour of the line.
        polyline(m, {i}, false, 0, 3, 1);
    }
    m.saveAllowed = true;
    if (!m.boundary) m.nextAllowed = false;
}

// Removes a finished entry that the user marks by one of its points; the main loop comes here only
// when no line is open.
void undoEntry(LineMode& m) {
    const bool en = english();
    MeasuredRun& run = m.r();
    status50(m.boundary ? (en ? "Please, mark boundary contour" : "Markieren Sie die Randkontur")
                        : (en ? "Please, mark pertubation contour" : "Markieren Sie die St\xF6rung"));
    double x = 0.5 * (m.loop.window[0] + m.loop.window[1]), y = 0.5 * (m.loop.window[2] + m.loop.window[3]);
    int32_t mode = 2;
    bool event = false;
    COMPOSE::GRAPOINT(prompt(m), x, y, m.loop.numbers, std::span<const double>(run.x.data(), static_cast<size_t>(run.np)),
                      std::span<const double>(run.y.data(), static_cast<size_t>(run.np)),
                      std::span<const float>(run.value.data(), static_cast<size_t>(run.np)), m.loop.packedNames, run.np,
                      mode, event);
    MOUSE.editorMode = 0;
    if (event || windowCommand()) return;
    std::vector<int32_t>& v = m.l();
    size_t p = 0;
    // Stops at the first entry that contains the picked point, so of two entries sharing a point
    // the earlier one is offered. If none matches, p ends on the ending 0 or past the list.
    for (; p < v.size() && v[p] != 0; p += static_cast<size_t>(std::abs(v[p])) + 1) {
        const auto n = static_cast<size_t>(std::abs(v[p]));
        if (std::find(v.begin() + static_cast<std::ptrdiff_t>(p + 1), v.begin() + static_cast<std::ptrdiff_t>(p + 1 + n),
                      mode) != v.begin() + static_cast<std::ptrdiff_t>(p + 1 + n))
            break;
    }
    if (p >= v.size() || v[p] == 0) {
        status50(m.boundary ? (en ? "No boundary contour marked" : "Es wurde keine Randkontur markiert")
                            : (en ? "No perturbation contour marked" : "Es wurde keine St\xF6rung markiert"));
        return;
    }
    const int32_t count = v[p];
    const auto n = static_cast<size_t>(std::abs(count));
    const std::vector<int32_t> pts(v.begin() + static_cast<std::ptrdiff_t>(p + 1),
                                   v.begin() + static_cast<std::ptrdiff_t>(p + 1 + n));
    // Colour 1 marks the entry that the question calls black; a refusal draws it again in its own
    // colour.
    drawEntry(m, count, pts, 1);
    const bool remove =
        DAFFIRM(m.boundary ? (en ? "Do you want to delete the black contour?" : "Wollen Sie die schwarze Kontur entfernen?")
                           : (en ? "Do you want to delete black contour" : "Wollen Sie die schwarze Kontur entfernen"),
                2);
    if (remove) {
        drawEntry(m, count, pts, DRAW.background);
        bool createdPoint = false;
        for (size_t k = 0; k < pts.size(); ++k) {
            // Points created in the line modes carry a negative record number, so a value below 1
            // tells them from those with a record.
            const bool made = run.record[static_cast<size_t>(pts[k] - 1)] < 1;
            polyline(m, {pts[k]}, false, 0, 3, made ? DRAW.background : 1);
            if (made && (m.boundary || k + 1 < pts.size())) createdPoint = true;
        }
        // The entries behind move up, and zeros refill the tail so that the capacity stays the
        // same: {3, 1, 2, 3, 2, 8, 9, 0} without its first entry becomes {2, 8, 9, 0, 0, 0, 0, 0}.
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(p), v.begin() + static_cast<std::ptrdiff_t>(p + 1 + n));
        v.resize(v.size() + n + 1, 0);
        // A created point of the entry stays in the arrays: the entry's
        // removal is stored at once.
        if (createdPoint) endWithSave(m);
    } else {
        drawEntry(m, count, pts, m.boundary ? 2 : 7);
    }
    status50(" ");
    m.saveAllowed = true;
}

// The main loop of both modes. Each turn sets the cursor and the editor flags, waits in GRAPOINT
// and then handles a window command, an editor command or a point, in that order. Changes go
// directly into the run's list, so leaving without saving has to pass through restore().
void lineMode(MapGraphic& map, MeasuredRun& run, bool boundary, bool& saved, int32_t& status) {
    status = 0;
    saved = false;
    const std::string_view routine = boundary ? "flapktr" : "flapkts";
    const bool en = english();
    LineMode m;
    m.boundary = boundary;
    m.run = &run;
    m.list = boundary ? &run.contour : &run.perturbation;
    // slot() needs at least one element, and the copy of the old list needs its ending 0.
    if (m.l().empty()) m.l().assign(1, 0);
    m.saved.assign(m.l().begin(), m.l().begin() + static_cast<std::ptrdiff_t>(m.slot() + 1));
    m.npAtStart = run.np;
    m.loop.graphic = &map;
    m.loop.run = &run;
    // Rebuilds the number and name arrays for the picker, which must cover all np points. A name
    // of 16 characters takes four 32-bit integers, so point k starts at 4 k.
    auto refreshPicker = [&] {
        m.loop.packedNames.assign(static_cast<size_t>(4 * run.np), 0);
        m.loop.numbers.assign(static_cast<size_t>(run.np), 0);
        for (int32_t k = 0; k < run.np; ++k) {
            MOVCTI(FIXEDTEXT::fit(run.name[static_cast<size_t>(k)], 16),
                   std::span<int32_t>(m.loop.packedNames).subspan(static_cast<size_t>(4 * k), 4), 16);
            m.loop.numbers[static_cast<size_t>(k)] = run.record[static_cast<size_t>(k)];
        }
    };
    refreshPicker();
    startZoom(m.loop);
    // Common end of every way out, also after an error: it resets the shared editor flags and
    // closes the graphic.
    auto finish = [&] {
        MOUSE.editorMode = 0;
        REQUESTS.contourEdit = false;
        EDITOR.objectsPresent = false;
        EDITOR.nextAllowed = false;
        GRASTP();
        GRWSTATUS(11);
    };
    // The list is cleared first because it may have grown longer than the saved part; the old
    // ending 0 is copied with the rest. Setting np back drops the points created meanwhile.
    auto restore = [&] {
        std::fill(m.l().begin(), m.l().end(), 0);
        std::copy(m.saved.begin(), m.saved.end(), m.l().begin());
        run.np = m.npAtStart;
    };
    redraw(m, status);
    if (status > 0) {
        finish();
        failed(routine, status);
        return;
    }
    while (!m.ended) {
        // The cursor starts at the last point of the open line, or in the middle of the window
        // when none is open.
        if (m.loop.centre || m.line.empty()) {
            m.loop.mouseX = m.line.empty() ? 0.5 * (m.loop.window[0] + m.loop.window[1]) : m.px(m.line.back());
            m.loop.mouseY = m.line.empty() ? 0.5 * (m.loop.window[2] + m.loop.window[3]) : m.py(m.line.back());
            m.loop.centre = false;
        } else {
            m.loop.mouseX = m.px(m.line.back());
            m.loop.mouseY = m.py(m.line.back());
        }
        // Set only around the pick, so that other input is not taken for contour editing.
        REQUESTS.contourEdit = true;
        EDITOR.objectsPresent = m.saveAllowed;
        EDITOR.nextAllowed = !boundary && m.nextAllowed;
        // Selecting offers the run's points and returns a number in picked. Creating passes no
        // points, and the position comes back in mouseX and mouseY.
        int32_t picked = m.sub == kSelect ? 2 : 1;
        bool event = false;
        const int32_t n = m.sub == kSelect ? run.np : 0;
        COMPOSE::GRAPOINT(prompt(m), m.loop.mouseX, m.loop.mouseY, m.loop.numbers,
                          std::span<const double>(run.x.data(), static_cast<size_t>(n)),
                          std::span<const double>(run.y.data(), static_cast<size_t>(n)),
                          std::span<const float>(run.value.data(), static_cast<size_t>(n)), m.loop.packedNames, n,
                          picked, event);
        REQUESTS.contourEdit = false;
        // A window command counts as leaving without saving: result is still false, so saved is
        // too.
        if (windowCommand()) {
            restore();
            break;
        }
        if (event) {
            const int32_t code = MOUSE.editorMode;
            // The code is read and cleared at once, or the next turn could find it again.
            MOUSE.editorMode = 0;
            switch (code) {
                case kCreate:
                case kSelect:
                    m.sub = code;
                    status50(title(m));
                    break;
                case kUndo:
                    // An open line loses its last point first; finished entries can be undone once
                    // it is empty.
                    if (!m.line.empty()) {
                        undoPoint(m);
                    } else if (m.l()[0] != 0) {
                        undoEntry(m);
                    }
                    break;
                case kZoom:
                case kZoomBack:
                    if (code == kZoom) {
                        status50(en ? "Mark a rectangle with the mouse" : "Markieren Sie ein Rechteck");
                        zoomIn(m.loop, status);
                    } else {
                        zoomBack(m.loop, status);
                    }
                    if (status == 0) redraw(m, status);
                    if (status > 0) {
                        finish();
                        failed(routine, status);
                        return;
                    }
                    break;
                case kUndoAll:
                    if (DAFFIRM(en ? "Return without saving" : "Beenden ohne zu speichern", 2)) {
                        restore();
                        m.ended = true;
                        m.result = false;
                    }
                    break;
                case kSave:
                    // An open perturbation line is stored as the last entry, and without room the
                    // mode goes on. A boundary line that is still open is not put into the list,
                    // because closing is what stores a boundary.
                    if (!boundary && !m.line.empty() && !complete(m, static_cast<int32_t>(m.line.size()))) {
                        noPlace(m);
                        break;
                    }
                    endWithSave(m);
                    break;
                case kNext:
                    if (boundary || m.line.empty()) break;
                    // The finished line goes into the list and leaves an empty one behind, but it
                    // still disappears if the user later returns without saving.
                    if (!complete(m, static_cast<int32_t>(m.line.size()))) {
                        noPlace(m);
                        break;
                    }
                    m.nextAllowed = false;
                    m.loop.centre = true;
                    break;
                default:
                    break;
            }
            continue;
        }
        if (m.sub == kSelect) {
            const int32_t i = picked;
            if (i < 1 || i > run.np) continue;
            // A point may occur once in a line, except the first: picking it again closes a
            // boundary, and in a perturbation line it is stored a second time as the end.
            if (m.line.size() >= 2 && std::find(m.line.begin() + 1, m.line.end(), i) != m.line.end()) continue;
            addPoint(m, i);
            continue;
        }
        // Create: near the first point of the open line it closes it.
        const double x = m.loop.mouseX, y = m.loop.mouseY;
        // The catching distance is a hundredth of the shorter window side, so it shrinks with the
        // zoom: 5 units in a window of 800 by 500. x and y are tested separately, which makes the
        // area a square.
        const double near = std::min(m.loop.window[1] - m.loop.window[0], m.loop.window[3] - m.loop.window[2]) / 100.0;
        if (m.line.size() >= 2 && std::fabs(x - m.px(m.line.front())) < near &&
            std::fabs(y - m.py(m.line.front())) < near) {
            // The existing first point is used again instead of a new one beside it, because
            // closeIfFirst compares numbers and not positions.
            addPoint(m, m.line.front());
            continue;
        }
        // Both the stated capacity and the real array length limit the new point, which is written
        // at index np.
        if (run.np >= run.capacity || static_cast<size_t>(run.np) >= run.x.size()) {
            noPlace(m);
            continue;
        }
        const auto k = static_cast<size_t>(run.np);
        run.x[k] = x;
        run.y[k] = y;
        run.value[k] = 1.0e38f;
        // Negative numbers keep created points apart from records; the first one gets -1 when
        // nothing was added before. undoEntry relies on this sign.
        run.record[k] = -(run.added + 1);
        if (k < run.name.size()) run.name[k] = FIXEDTEXT::fit("", 16);
        ++run.added;
        ++run.np;
        // np has already been raised, so this is the number of the new point counted from 1; its
        // array index is k.
        m.created.push_back(run.np);
        // The picker arrays have to grow with np before the next selection, which passes all np
        // points.
        refreshPicker();
        addPoint(m, run.np);
    }
    // True only after a save or an entry removal that had to be stored at once; the run's list
    // then holds the new state.
    saved = m.result;
    finish();
}

}  // namespace

void FLAPKTR(MapGraphic& map, MeasuredRun& run, bool& saved, int32_t& status) {
    lineMode(map, run, true, saved, status);
}

void FLAPKTS(MapGraphic& map, MeasuredRun& run, bool& saved, int32_t& status) {
    lineMode(map, run, false, saved, status);
}

}  // namespace TLV
