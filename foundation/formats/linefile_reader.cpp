#include "linefile_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "linefile_layout.h"
#include "foundation/base/routine.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/value_ranges.h"
#include "foundation/base/messagepath.h"

namespace LINEREAD {

namespace {

namespace fs = std::filesystem;
using LINEFILE::Form;
using LINEFILE::Record;

constexpr size_t kMaxLevels = 40;

struct Level {
    std::string name;
    std::FILE* file = nullptr;
    Form form = Form::Text;
    int64_t record = 0;  // the last record read (binary forms)
};

struct Reader {
    std::vector<Level> stack;
    std::vector<std::string> opened;  // every name opened since the level-1 file
    std::string first = "close";      // the name of the level-1 file
    std::string folder;               // its folder, ending with the separator
    bool placement = false, firstPoint = false;
    double x1 = 0.0, y1 = 0.0;
    double offsetX = 0.0, offsetY = 0.0;
    double timeOrigin = 0.0;  // of a calendar time axis, set by the file that declares it
    // Whether the files read since the level-1 file opened declared the
    // axes of a diagram or time graph (their x and y are no map
    // coordinates), and the number of elements read from them.
    bool axes = false;
    int64_t elements = 0;
    // The progress of the file last opened: its caption (blank: none shown),
    // the records or lines read and their estimated number.
    std::string caption;
    int64_t read = 0, total = 1;
    Client* client = nullptr;
};
Reader g_reader;

Client& client() {
    return *g_reader.client;
}

// The progress display of a file just opened: its caption and estimated
// number of records (the end record's number less 1) or lines (25 bytes a
// line), started at 0.
void startProgress(const std::string& name, Form form, const Record& first) {
    Reader& r = g_reader;
    const size_t slash = name.rfind(INSTALL.pathSeparator);
    r.read = 0;
    if (form == Form::Text) {
        std::error_code ec;
        const auto bytes = fs::file_size(name, ec);
        r.total = ec ? 1 : std::max<int64_t>(static_cast<int64_t>(bytes / 25), 1);
    } else {
        int32_t end = 0;
        std::memcpy(&end, first.data() + 76, sizeof end);
        r.total = std::max<int64_t>(int64_t{end} - 1, 1);
    }
    if (slash == std::string::npos) {
        r.caption.clear();
        return;
    }
    const std::string head = form == Form::Text ? "Read ASCII " : form == Form::BinarySingle ? "Read binary old " : "Read binary ";
    r.caption = FIXEDTEXT::trimRight(FIXEDTEXT::fit(head + name.substr(slash + 1), 32));
    client().progress(r.caption, 0.0f);
}

// One record or line more of the file whose caption is shown.
void advanceProgress() {
    Reader& r = g_reader;
    if (r.caption.empty()) return;
    ++r.read;
    client().progress(r.caption, static_cast<float>(0.1 + 100.0 * static_cast<double>(r.read) / static_cast<double>(r.total)));
}

// The display completed at 100 and its caption blanked.
void endProgress() {
    Reader& r = g_reader;
    if (r.caption.empty()) return;
    client().progress(r.caption, 100.0f);
    r.caption.clear();
}

using LineElementHeader = LINEFILE::ElementHeader;

void closeAll() {
    for (Level& l : g_reader.stack)
        if (l.file != nullptr) std::fclose(l.file);
    g_reader.stack.clear();
    endProgress();
}

void fail(std::string_view section, const std::string& name, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(name), 64), 64);
    CATMESS(section, 20, v, status);
    if (status <= 0) status = 4;
    CATERR("isoblnrd");
}

// The damage message of the client for an element no writer makes; every
// file of the read is closed.
void damaged(const std::string& name, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(name), 64), 64);
    CATMESS(client().section(), client().damageMessage(), v, status);
    if (status <= 0) status = 4;
    CATERR("isoblnrd");
    closeAll();
}

// The message of the client's section with the element's number, the value
// as the file holds it (a double beyond the 4-byte reals, 1e300, with its
// own exponent; no number by its name) and the file; every file of the read
// is closed.
void unusable(const std::string& name, double value, int32_t& status) {
    CatValues v;
    v.i(static_cast<int32_t>(std::min<int64_t>(g_reader.elements, 99999999))).a(NUMBERFIT::messageReal(value), 12);
    v.a(shortenedPath(FIXEDTEXT::trimRight(name)), 64);
    CATMESS(client().section(), kCoordinateMessage, v, status);
    if (status <= 0) status = 4;
    CATERR("isoblnrd");
    closeAll();
}

// A text element of one point: a text stands along the line from its first
// point to its second, so it has neither length nor direction.
void pointText(const std::string& name, int32_t& status) {
    CatValues v;
    v.i(static_cast<int32_t>(std::min<int64_t>(g_reader.elements, 99999999)));
    v.a(shortenedPath(FIXEDTEXT::trimRight(name)), 64);
    CATMESS(client().section(), kPointTextMessage, v, status);
    if (status <= 0) status = 4;
    CATERR("isoblnrd");
    closeAll();
}

// A binary file that ends without its end record, or goes on after it.
void cut(const std::string& name, int32_t& status) {
    CatValues v;
    v.a(shortenedPath(FIXEDTEXT::trimRight(name)), 64);
    CATMESS(client().section(), kCutMessage, v, status);
    if (status <= 0) status = 4;
    CATERR("isoblnrd");
    closeAll();
}

// The axis lines of a diagram or a time graph.
void noteAxes(std::string_view line) {
    for (const char* tag : {"*tdim:", "*xdim:", "*ydim:", "*zdim:"})
        if (LINEFILE::hasTag(line, tag)) g_reader.axes = true;
}

// Whether the element handed out holds finite numbers and, in a map,
// coordinates of a map, and a text its two points; else its message
// (status positive).
bool soundNumbers(const std::string& name, const LINEFILE::ElementHeader& e, std::span<const double> x,
                  std::span<const double> y, int32_t& status) {
    ++g_reader.elements;
    if (e.kind == 3 && e.np == 1) {
        pointText(name, status);
        return false;
    }
    if (!std::isfinite(e.value)) {
        unusable(name, e.value, status);
        return false;
    }
    const bool map = !g_reader.axes && g_reader.timeOrigin == 0.0;
    const size_t n = std::min({x.size(), y.size(), static_cast<size_t>(std::max(e.np, 0))});
    for (size_t k = 0; k < n; ++k) {
        for (const double v : {x[k], y[k]}) {
            if (map ? COORDINATEINRANGE(v) : std::isfinite(v)) continue;
            unusable(name, v, status);
            return false;
        }
    }
    return true;
}

// Whether an element header is one that writers make (kind 10, a circle,
// sector, ellipse or arc, in either form).
bool soundElement(const LineElementHeader& e) {
    if (e.np < 0 || e.pen == INT32_MIN) return false;
    return (e.kind >= -2 && e.kind <= 4) || e.kind == 10;
}

bool isClose(std::string_view name) {
    return FIXEDTEXT::trimRight(name) == "close";
}

// The form of a file by its first 8 bytes, and its first record (zeros
// where the file is shorter); false when it cannot be probed.
bool probe(const std::string& name, Form& form, Record& first) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) return false;
    first.fill(0);
    const size_t got = std::fread(first.data(), 1, first.size(), f);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    form = got >= 8 ? LINEFILE::formOf(std::span<const uint8_t>(first.data(), 8)) : Form::Text;
    return ok;
}

bool push(const std::string& name, int32_t& status) {
    Reader& r = g_reader;
    Form form = Form::Text;
    Record first{};
    if (!probe(name, form, first)) {
        fail(client().section(), name, status);
        return false;
    }
    if (r.stack.size() >= kMaxLevels || r.opened.size() >= kMaxLevels) {
        fail(client().section(), name, status);
        return false;
    }
    Level l;
    l.name = name;
    l.form = form;
    l.file = std::fopen(name.c_str(), "rb");
    if (l.file == nullptr) {
        fail(r.stack.empty() ? client().section() : std::string_view("GRAPHIK"), name, status);
        return false;
    }
    l.record = form == Form::Text ? 0 : 1;
    r.stack.push_back(l);
    r.opened.push_back(name);
    startProgress(name, form, first);
    return true;
}

// Opens the level-1 file; false when it is missing (read as empty) or on a
// failure (status positive).
bool openFirst(std::string& file, int32_t& status) {
    Reader& r = g_reader;
    const std::string name = FIXEDTEXT::trimRight(file);
    r.opened.clear();
    r.placement = r.firstPoint = client().opened(name.size() >= 3 && name.substr(name.size() - 3) == "tlo");
    r.offsetX = r.offsetY = 0.0;
    r.x1 = r.y1 = 0.0;
    // A calendar time axis belongs to the file that declares it.
    r.timeOrigin = 0.0;
    r.axes = false;
    r.elements = 0;
    client().setCut(1.0);
    std::error_code ec;
    const bool exists = fs::exists(name, ec);
    if (ec) {
        fail(client().section(), name, status);
        return false;
    }
    if (!exists) {
        file.assign(file.size(), ' ');
        return false;
    }
    if (!push(name, status)) return false;
    r.first = name;
    const size_t slash = name.rfind(INSTALL.pathSeparator);
    r.folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    return true;
}

void endElement(LineElementHeader& e, std::string& file) {
    e = LineElementHeader{};
    closeAll();
    file.assign(file.size(), ' ');
}

// The file above a finished include level goes on (without a progress
// display of its own: the finished file completed it).
void popLevel(std::string& file) {
    Reader& r = g_reader;
    std::fclose(r.stack.back().file);
    r.stack.pop_back();
    endProgress();
    // The caller's name stays, so that its next call goes on reading here.
    (void)file;
}

// Places a point of an object; the first one becomes its reference point.
void placePoint(double& x, double& y) {
    Reader& r = g_reader;
    if (r.firstPoint) {
        r.x1 = x;
        r.y1 = y;
        r.firstPoint = false;
        client().objectReference();
    }
    client().place(x, y, r.x1, r.y1);
}

// A "*ref:" line: the offsets from the two numbers behind the colon.
void reference(std::string_view line) {
    Reader& r = g_reader;
    std::string rest = line.size() > 5 ? std::string(line.substr(5)) : std::string();
    float a = 0.0f, b = 0.0f;
    int32_t fa = 0, fb = 0;
    GEOREA(rest, a, fa);
    GEOREA(rest, b, fb);
    if (fa != 0 || fb != 0 || FIXEDTEXT::isBlank(line.substr(5))) a = b = 0.0f;
    r.offsetX = a;
    r.offsetY = b;
}

// A binary element; false at a failure.
bool binaryElement(Level& l, const Record& head, LineElementHeader& e, std::span<double> x, std::span<double> y,
                   int32_t& status) {
    Reader& r = g_reader;
    auto read = [&](Record& rec) {
        if (std::fseek(l.file, static_cast<long>(l.record * 80), SEEK_SET) != 0 ||
            std::fread(rec.data(), 1, rec.size(), l.file) != rec.size())
            return false;
        ++l.record;
        advanceProgress();
        return true;
    };
    // A record that cannot be read: a read error, or the end of a file cut
    // within the element.
    auto broken = [&] {
        if (std::ferror(l.file))
            fail(client().section(), l.name, status);
        else
            cut(l.name, status);
        return false;
    };
    int32_t length = 0;
    LINEFILE::ElementHeader h = LINEFILE::readHeader(head, length);
    e.np = h.np;
    e.pen = h.pen;
    e.value = h.value;
    e.colour = h.colour;
    e.type = h.type;
    e.kind = h.kind;
    e.text = h.text;
    if (!soundElement(e)) {
        damaged(l.name, status);
        return false;
    }
    std::array<std::string, 20> extra;
    int32_t extraCount = 0;
    const int32_t words = LINEFILE::textWords(length);
    const size_t cap = std::min(x.size(), y.size());
    const int32_t n = std::max(h.np, 0);
    if (client().tooManyPointsFail() && static_cast<size_t>(n) > cap) {
        fail(client().section(), l.name, status);
        return false;
    }
    const bool inHeader = LINEFILE::pointsInHeader(l.form, words, n);
    if (inHeader)
        LINEFILE::readPoints(head, l.form, LINEFILE::headerPointByte(l.form, words), std::min<int32_t>(n, static_cast<int32_t>(cap)), x, y, 0);
    if (h.kind == 2 && std::abs(h.pen) > 1) {
        const int32_t lines = std::abs(h.pen) - 1;
        for (int32_t k = 0; k < lines; k += 2) {
            Record rec{};
            if (!read(rec)) return broken();
            if (k < 20) extra[static_cast<size_t>(k)] = LINEFILE::getText(rec, 0, 32);
            if (k + 1 < 20 && k + 1 < lines) extra[static_cast<size_t>(k + 1)] = LINEFILE::getText(rec, 32, 32);
        }
        extraCount = std::min(lines, 20);
        if (lines > 20) e.pen = e.pen > 0 ? 21 : -21;
    }
    if (!inHeader && n > 0) {
        const int32_t per = LINEFILE::pointsPerRecord(l.form);
        for (int32_t k = 0; k < n; k += per) {
            Record rec{};
            if (!read(rec)) return broken();
            const int32_t count = std::min(per, n - k);
            if (static_cast<size_t>(k) < cap)
                LINEFILE::readPoints(rec, l.form, 0, std::min<int32_t>(count, static_cast<int32_t>(cap) - k), x, y,
                                     static_cast<size_t>(k));
        }
    }
    client().extraLines(extraCount, extra);
    const size_t stored = std::min(cap, static_cast<size_t>(n));
    for (size_t k = 0; k < stored; ++k) {
        if (l.form == Form::BinarySingle) {
            // The sum in single precision, as the coordinates were stored.
            x[k] = static_cast<double>(static_cast<float>(x[k]) + static_cast<float>(r.offsetX));
            y[k] = static_cast<double>(static_cast<float>(y[k]) + static_cast<float>(r.offsetY));
        }
        if (r.placement) placePoint(x[k], y[k]);
    }
    return true;
}

// Reads one line of at most 72 characters; false at the end of the file.
bool readLine(std::FILE* f, std::string& line, bool& error) {
    line.clear();
    error = false;
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (std::ferror(f)) error = true;
    if (!any) return false;
    advanceProgress();
    std::string cleaned;
    GEOLINE(line, cleaned);
    line = cleaned;
    if (!line.empty() && line[0] == '\x1a') line.clear();
    if (line.size() > 72) line.resize(72);
    return true;
}

// The next non-blank line of the current text level; false at its end.
bool nextLine(Level& l, std::string& line, bool& error) {
    while (readLine(l.file, line, error)) {
        if (!FIXEDTEXT::isBlank(line)) return true;
    }
    return false;
}

bool readPoint(const std::string& line, double& x, double& y) {
    Reader& r = g_reader;
    if (r.timeOrigin != 0.0) {
        const std::string padded = FIXEDTEXT::fit(line, 72);
        size_t c = 0;
        while (c < 10 && padded[c] == ' ') ++c;
        if (c == 10) return false;
        const double t = client().dateSeconds(padded.substr(c, 10));
        if (t == 0.0) return false;
        x = t - r.timeOrigin;
        std::string rest = padded.substr(c + 10);
        int32_t flag = 0;
        GEOREA8(rest, y, flag);
        return flag == 0;
    }
    std::string rest = line;
    int32_t fx = 0, fy = 0;
    GEOREA8(rest, x, fx);
    GEOREA8(rest, y, fy);
    if (fx != 0 || fy != 0) return false;
    if (r.placement) placePoint(x, y);
    if (r.offsetX != 0.0) x += r.offsetX;
    if (r.offsetY != 0.0) y += r.offsetY;
    y *= client().cut();
    return true;
}

// An include line; true to go on reading (in the included file or past
// the line), false at a failure or a missing include (status set).
bool include(const std::string& line, int32_t& status) {
    Reader& r = g_reader;
    std::string name;
    if (line.size() > 1 && line[1] == '<') {
        const size_t comma = line.find(',', 2);
        const size_t close = line.find('>', comma == std::string::npos ? 2 : comma);
        std::string a = line.substr(2, comma == std::string::npos ? 0 : comma - 2);
        std::string b = comma == std::string::npos || close == std::string::npos ? std::string()
                                                                                    : line.substr(comma + 1, close - comma - 1);
        double x0 = -1e38, y0 = -1e38;
        int32_t f = 0;
        GEOREA8(a, x0, f);
        if (f != 0) x0 = -1e38;
        GEOREA8(b, y0, f);
        if (f != 0) y0 = -1e38;
        client().setInsertion(x0, y0);
        r.placement = x0 >= -5e37 && y0 >= -5e37;
        name = close == std::string::npos ? std::string() : line.substr(close + 1);
    } else {
        name = line.substr(1);
    }
    name = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(name));
    if (name.empty()) return true;
    if (name.find(INSTALL.pathSeparator) == std::string::npos) name = r.folder + name;
    if (std::find(r.opened.begin(), r.opened.end(), name) != r.opened.end()) return true;
    std::error_code ec;
    const bool exists = fs::exists(name, ec);
    if (ec) {
        fail(client().section(), name, status);
        return false;
    }
    if (!exists) {
        if (client().missingInclude(name)) return true;
        closeAll();
        status = 1;
        return false;
    }
    return push(name, status);
}

// A circle or an arc: true when the element is one (points filled).
bool circle(Level& l, LineElementHeader& e, std::span<double> x, std::span<double> y, int32_t& status, bool& failed) {
    failed = false;
    std::string t = e.text;
    float a1 = 0.0f, a2 = 0.0f;
    int32_t f1 = 0, f2 = 0;
    GEOREA(t, a1, f1);
    GEOREA(t, a2, f2);
    if (f1 != 0 || f2 != 0 || FIXEDTEXT::isBlank(e.text) || !(e.value > 0.0f) || a1 < 0.0f || a1 > 360.0f ||
        a2 < 0.0f || a2 > 360.0f)
        return false;
    std::string line;
    bool error = false;
    double cx = 0.0, cy = 0.0;
    if (!nextLine(l, line, error) || !readPoint(line, cx, cy)) {
        fail(client().section(), l.name, status);
        failed = true;
        return true;
    }
    double b1 = a1, b2 = a2;
    if (b2 <= b1) b2 += 360.0;
    const auto m = static_cast<int32_t>(std::floor((b2 - b1) * 0.5 + 2.5));
    const bool full = a1 == 0.0f && (a2 == 360.0f || a2 == 0.0f);
    const double r = e.value;
    std::vector<double> px, py;
    if (!full) {
        px.push_back(cx);
        py.push_back(cy);
    }
    for (int32_t k = 0; k < m; ++k) {
        const double angle = (b1 + k * (b2 - b1) / (m - 1)) * 3.14159 / 180.0;
        px.push_back(cx + r * std::cos(angle));
        py.push_back(cy + r * std::sin(angle));
    }
    if (g_reader.placement)
        for (size_t k = 0; k < px.size(); ++k) placePoint(px[k], py[k]);
    if (!full) {
        px.push_back(cx);
        py.push_back(cy);
    }
    const size_t n = std::min({px.size(), x.size(), y.size()});
    for (size_t k = 0; k < n; ++k) {
        x[k] = px[k];
        y[k] = py[k] * client().cut();
    }
    // The points that the caller's arrays hold.
    e.np = static_cast<int32_t>(n);
    e.kind = 1;
    e.value = -1e38f;
    e.text.assign(e.text.size(), ' ');
    return true;
}

// A number of the header that cannot be read as its field's: true when
// its word is a number all the same (a real such as 1e6 where a whole
// number belongs, or 1e308 for a 4-byte value), which no writer puts
// there.
bool readsAsNumber(const std::string& before) {
    std::string word = before;
    double value = 0.0;
    int32_t flag = 0;
    GEOREA8(word, value, flag);
    return flag == 0;
}

// The header line of a text element; false when it cannot be read, with
// wrongType set for a real number in an integer field.
bool textHeader(const std::string& line, LineElementHeader& e, bool& wrongType) {
    std::string rest = line;
    int32_t flag = 0;
    e = LineElementHeader{};
    wrongType = false;
    GEOINT(rest, e.np, flag);
    if (flag != 0) return false;
    std::string before = rest;
    auto integer = [&](int32_t& value) {
        before = rest;
        GEOINT(rest, value, flag);
        if (flag != 0 && readsAsNumber(before)) wrongType = true;
        return flag == 0;
    };
    if (!integer(e.pen)) {
        e.pen = 0;
        e.value = -1e38f;
    } else {
        before = rest;
        GEOREA(rest, e.value, flag);
        if (flag != 0 && readsAsNumber(before)) {
            // A number that a 4-byte value cannot hold (1e308): no value
            // of the element, which the check of its numbers refuses.
            e.value = std::numeric_limits<float>::infinity();
            flag = 0;
        }
        if (flag != 0) {
            e.value = -1e38f;
        } else {
            if (!integer(e.colour)) {
                e.colour = 0;
            } else if (!integer(e.type)) {
                e.type = 0;
            } else if (!integer(e.kind)) {
                e.kind = 0;
            }
        }
    }
    e.text = FIXEDTEXT::trimLeft(rest);
    return !wrongType;
}

// A header line of the text form; kept in the annex unless dropped.
void textComment(const std::string& line) {
    Reader& r = g_reader;
    noteAxes(line);
    if (LINEFILE::hasTag(line, "*tdim:") && r.timeOrigin == 0.0 && LINEFILE::calendarMark(line)) {
        std::string date = LINEFILE::calendarDate(line);
        if (FIXEDTEXT::isBlank(date)) date = "01.01.2000";
        r.timeOrigin = client().dateSeconds(date);
    }
    if (LINEFILE::hasTag(line, "*cut:")) {
        std::string rest = line.substr(5);
        float v = 0.0f;
        int32_t flag = 0;
        GEOREA(rest, v, flag);
        client().setCut(flag == 0 && v != 0.0f ? v : 1.0);
    }
    if (LINEFILE::hasTag(line, "*ref:")) return reference(line);
    if (LINEFILE::hasTag(line, "*dpi:")) return;
    client().addComment(line);
}

}  // namespace

void read(Client& c, std::string& file, LineElementHeader& e, std::span<double> x, std::span<double> y,
          int32_t& status) {
    status = 0;
    Reader& r = g_reader;
    r.client = &c;
    if (isClose(file)) {
        for (Level& l : r.stack) {
            if (l.file != nullptr && std::fclose(l.file) != 0) {
                l.file = nullptr;
                int32_t s = 0;
                fail("GRAPHIK", l.name, s);
                status = s;
            }
            l.file = nullptr;
        }
        r.stack.clear();
        endProgress();
        return;
    }
    const std::string name = FIXEDTEXT::trimRight(file);
    if (!r.stack.empty() && name != r.first) closeAll();
    if (r.stack.empty()) {
        if (name.empty()) {
            e = LineElementHeader{};
            return;
        }
        if (!openFirst(file, status)) {
            e = LineElementHeader{};
            if (status == 0) file.assign(file.size(), ' ');
            return;
        }
    }
    const size_t cap = std::min(x.size(), y.size());
    client().emptyComments();
    for (;;) {
        Level& l = r.stack.back();
        if (l.form != Form::Text) {
            Record rec{};
            if (std::fseek(l.file, static_cast<long>(l.record * 80), SEEK_SET) != 0 ||
                std::fread(rec.data(), 1, rec.size(), l.file) != rec.size()) {
                // A file that ends without its end record was not written
                // to its end.
                if (std::ferror(l.file)) return fail(client().section(), l.name, status);
                return cut(l.name, status);
            }
            ++l.record;
            advanceProgress();
            if (LINEFILE::isEndRecord(rec)) {
                // Nothing follows the end record.
                if (std::fseek(l.file, 0, SEEK_END) != 0) return fail(client().section(), l.name, status);
                const long size = std::ftell(l.file);
                if (size < 0) return fail(client().section(), l.name, status);
                if (size != static_cast<long>(l.record * 80)) return cut(l.name, status);
                if (r.stack.size() == 1) return endElement(e, file);
                popLevel(file);
                continue;
            }
            if (LINEFILE::isCommentRecord(rec)) {
                const std::string line = LINEFILE::commentLine(rec);
                noteAxes(line);
                if (LINEFILE::hasTag(line, "*ref:"))
                    reference(line.substr(0, 64));
                else if (!LINEFILE::hasTag(line, "*dpi:") && !FIXEDTEXT::isBlank(line))
                    client().addComment(line);
                continue;
            }
            if (!binaryElement(l, rec, e, x, y, status)) return;
            if (e.kind == -1) {
                client().control(e.text);
                continue;
            }
            if (!soundNumbers(l.name, e, x, y, status)) {
                e = LineElementHeader{};
                return;
            }
            return;
        }
        std::string line;
        bool error = false;
        if (!nextLine(l, line, error)) {
            if (error) return fail(client().section(), l.name, status);
            r.placement = false;
            if (r.stack.size() == 1) return endElement(e, file);
            popLevel(file);
            continue;
        }
        if (line[0] == '*') {
            textComment(line);
            continue;
        }
        if (line[0] == '>') {
            if (!include(line, status)) {
                if (status == 1) {
                    e = LineElementHeader{};
                }
                return;
            }
            continue;
        }
        bool wrongType = false;
        const bool header = textHeader(line, e, wrongType);
        if (wrongType) return damaged(l.name, status);
        if (!header || e.np > static_cast<int32_t>(cap)) return fail(client().section(), r.first, status);
        if (!soundElement(e)) return damaged(l.name, status);
        std::array<std::string, 20> extra;
        int32_t extraCount = 0;
        if (e.kind == 2 && std::abs(e.pen) > 1) {
            const int32_t lines = std::abs(e.pen) - 1;
            for (int32_t k = 0; k < lines; k += 2) {
                std::string t;
                if (!readLine(l.file, t, error)) return fail(client().section(), l.name, status);
                t = FIXEDTEXT::fit(t, 64);
                if (k < 20) extra[static_cast<size_t>(k)] = t.substr(0, 32);
                if (k + 1 < 20) extra[static_cast<size_t>(k + 1)] = t.substr(32, 32);
            }
            extraCount = std::min(lines, 20);
            if (lines > 20) e.pen = e.pen > 0 ? 21 : -21;
        }
        client().extraLines(extraCount, extra);
        if (e.kind == 10 && e.np == 1 && r.timeOrigin == 0.0) {
            bool failed = false;
            if (circle(l, e, x, y, status, failed)) {
                if (!failed && !soundNumbers(l.name, e, x, y, status)) e = LineElementHeader{};
                return;
            }
        }
        for (int32_t k = 0; k < e.np; ++k) {
            std::string p;
            double px = 0.0, py = 0.0;
            if (!nextLine(l, p, error) || !readPoint(p, px, py)) return fail(client().section(), l.name, status);
            x[static_cast<size_t>(k)] = px;
            y[static_cast<size_t>(k)] = py;
        }
        if (e.kind == -1) {
            client().control(e.text);
            continue;
        }
        if (!soundNumbers(l.name, e, x, y, status)) e = LineElementHeader{};
        return;
    }
}

void reset() {
    closeAll();
    g_reader = Reader{};
}

}  // namespace LINEREAD
