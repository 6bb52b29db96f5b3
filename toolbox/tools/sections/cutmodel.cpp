#include "cutmodel.h"

#include <bit>
#include <cmath>

#include "foundation/base/caterror.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/util/tlv_cells.h"
#include "foundation/base/messagepath.h"

namespace SECTIONS {

ElementCell elementCell(std::span<const float> rows, size_t e) {
    ElementCell c;
    const float m = column(rows, e, 1);
    if (m < 0.0f) {
        int32_t key = std::bit_cast<int32_t>(column(rows, e, 2));
        int32_t position = std::bit_cast<int32_t>(column(rows, e, 3));
        TLV::INDEXPK(2, key, c.magnifier, c.column, c.row, c.layer);
        int32_t top = 0, entry = 0;
        TLV::INDEXPX(2, position, top, entry, c.partColumn, c.partRow);
        c.divided = true;
        return c;
    }
    c.magnifier = nearest(m);
    c.column = nearest(column(rows, e, 2));
    c.row = nearest(column(rows, e, 3));
    c.layer = nearest(column(rows, e, 4));
    return c;
}

void fileMessage(int32_t number, const std::string& path, int32_t& status) {
    CatValues v;
    v.a(shortenedPath(path), 64);
    CATMESS("TALVERON", number, v, status);
    if (status <= 0) status = 1;
}

namespace {

void outsideGrid(size_t e, int32_t& status) {
    CatValues v;
    v.i(static_cast<int32_t>(e + 1));
    CATMESS("TALVERON", 440, v, status);
    CATERR("isotopc");
    status = std::max(status, 1);
}

}  // namespace

void ISOTOPC(std::span<float> rows, const SectionGrid& grid, std::vector<ElementBox>& boxes,
             int32_t& status) {
    status = 0;
    const size_t n = rows.size() / kRowWidth;
    boxes.assign(n, ElementBox{0.0, 0.0, 0.0, 0.0});
    const auto columns = static_cast<int32_t>(grid.xLines.size()) - 1;
    const auto lines = static_cast<int32_t>(grid.yLines.size()) - 1;
    // Widths of the main-grid columns and rows, then their centres.
    std::vector<double> dx(static_cast<size_t>(std::max(columns, 0))),
        dy(static_cast<size_t>(std::max(lines, 0)));
    for (int32_t i = 0; i < columns; ++i)
        dx[static_cast<size_t>(i)] =
            (grid.xLines[static_cast<size_t>(i) + 1] - grid.xLines[static_cast<size_t>(i)]) / 100.0;
    for (int32_t j = 0; j < lines; ++j)
        dy[static_cast<size_t>(j)] =
            (grid.yLines[static_cast<size_t>(j) + 1] - grid.yLines[static_cast<size_t>(j)]) / 100.0;
    std::vector<double> cx(dx.size()), cy(dy.size());
    for (size_t i = 0; i < dx.size(); ++i) cx[i] = grid.xLines[i] / 100.0 + dx[i] / 2.0;
    for (size_t j = 0; j < dy.size(); ++j) cy[j] = grid.yLines[j] / 100.0 + dy[j] / 2.0;
    const double parts = std::max(grid.subcellDivision, 1);
    for (size_t e = 0; e < n; ++e) {
        const ElementCell c = elementCell(rows, e);
        int32_t I = c.column, J = c.row;
        int32_t fx = 1, fy = 1;
        if (c.magnifier > 0) {
            if (c.magnifier > grid.magnifierCount() ||
                !grid.magnifiers[static_cast<size_t>(c.magnifier)].present)
                return outsideGrid(e, status);
            const SectionMagnifier& g = grid.magnifiers[static_cast<size_t>(c.magnifier)];
            fx = std::max(g.factorX, 1);
            fy = std::max(g.factorY, 1);
            I = (c.column - 1) / fx + g.firstColumn;
            J = (c.row - 1) / fy + g.firstRow;
        } else if (c.magnifier < 0) {
            return outsideGrid(e, status);
        }
        if (c.column < 1 || c.row < 1 || I < 1 || I > columns || J < 1 || J > lines)
            return outsideGrid(e, status);
        const auto ii = static_cast<size_t>(I - 1), jj = static_cast<size_t>(J - 1);
        double w = dx[ii] / fx, h = dy[jj] / fy;
        if (c.divided) {
            w /= parts;
            h /= parts;
        }
        rows[e * kRowWidth + 7] = static_cast<float>(w);
        rows[e * kRowWidth + 8] = static_cast<float>(h);
        ElementBox& box = boxes[e];
        box[1] = w;
        box[3] = h;
        double x = cx[ii], y = cy[jj];
        const double a = c.partColumn, b = c.partRow;
        if (c.magnifier == 0) {
            if (c.divided) {
                x += (a - 0.5 - parts / 2.0) * w;
                y += (b - 0.5 - parts / 2.0) * h;
            }
        } else {
            const double gx = (fx - 1) / 2.0, gy = (fy - 1) / 2.0;
            const double ox = (c.column - 1) % fx - gx, oy = (c.row - 1) % fy - gy;
            if (c.divided) {
                x += ((-0.5 + ox) * parts + (a - 0.5)) * w;
                y += ((-0.5 + oy) * parts + (b - 0.5)) * h;
            } else {
                x += ox * w;
                y += oy * h;
            }
        }
        // An absent element gets its place in the boxes too, which the
        // terrain walks; its row keeps the centre it holds.
        box[0] = x;
        box[2] = y;
        if (column(rows, e, 10) < kAbsentThickness) continue;
        rows[e * kRowWidth + 4] = static_cast<float>(x);
        rows[e * kRowWidth + 5] = static_cast<float>(y);
    }
}

SectionAxis sectionAxis(std::span<const double> x, std::span<const double> y) {
    SectionAxis a;
    const size_t n = std::min(x.size(), y.size());
    for (size_t k = 1; k < n; ++k) a.length += std::hypot(x[k] - x[k - 1], y[k] - y[k - 1]);
    a.rightEnd = a.length;
    if (n < 1) return a;
    const auto whole = [](double v) { return std::trunc(v); };
    const double x1 = whole(x[0]), y1 = whole(y[0]), xn = whole(x[n - 1]), yn = whole(y[n - 1]);
    if (x1 == xn) {
        if (n == 2 && y1 < yn) {
            a.offset = y1;
            a.rightEnd = yn;
        }
    } else if (y1 == yn) {
        if (n == 2 && x1 < xn) {
            a.offset = x1;
            a.rightEnd = xn;
        }
    }
    return a;
}

}  // namespace SECTIONS
