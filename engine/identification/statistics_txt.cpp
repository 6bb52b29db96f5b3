// The listing of an evaluated span: heads per layer, group and well,
// discharges in total and per well, partial densities per component and
// well.
#include <algorithm>

#include "foundation/base/caterror.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "foundation/register/messstellen_points.h"
#include "obscompare.h"
#include "foundation/base/routine.h"
#include "statistics.h"

namespace STATISTICS {

namespace {

// The headings are fixed texts set out for the field widths used in the rows, so a width changed
// there needs the same shift here, in both languages.
constexpr std::string_view kLayerHeadE1 = " MGWL          Number of           Average in m NHN          RMSE    NRMSE_A    NRMSE_M";
constexpr std::string_view kLayerHeadE2 = "         Obs. wells  Measurements  measured  computed        in m      in %       in %";
constexpr std::string_view kLayerHeadG1 = " MGWL            Anzahl            Mittelwert in m NHN       RMSE    NRMSE_A    NRMSE_M";
constexpr std::string_view kLayerHeadG2 = "            Pegel   Messwerte      gemessen   berechnet      in m      in %       in %";
// Groups have only a first heading line of their own. The second is that of the layer table, which
// works because both tables place their numbers in the same columns.
constexpr std::string_view kGroupHeadE1 = " Group         Number of           Average in m NHN          RMSE    NRMSE_A    NRMSE_M";
constexpr std::string_view kGroupHeadG1 = " Gruppe          Anzahl            Mittelwert in m NHN       RMSE    NRMSE_A    NRMSE_M";
constexpr std::string_view kDischargeSumE1 = "    Count                  RMSE     NRMSE_A    NRMSE_M";
// The discharge headings are cut where the flow unit belongs; ERROR_TXT joins the a part, the unit
// and the b part when it writes them.
constexpr std::string_view kDischargeSumE2a = " Obs. wells  Measurements   in ";
constexpr std::string_view kDischargeSumE2b = "    in %    in %";
constexpr std::string_view kDischargeSumG1 = "    Anzahl                 RMSE     NRMSE_A    NRMSE_M";
constexpr std::string_view kDischargeSumG2a = " Pegel   Messwerte       in ";
constexpr std::string_view kDischargeSumG2b = "     in %      in %";
// Ending the literal behind \xB2 closes the hex escape, which would otherwise take in any hex
// digit that followed. The compiler joins both literals again, and the escape counts as one
// character.
constexpr std::string_view kWellHeadE1 = "Obs. well               x           y     Cell index  lnv  Count  Mean in m NHN         RMSE    NRMSE_A   NRMSE_M   R\xB2" " mult";
constexpr std::string_view kWellHeadE2 = "                                                           Meas.  measured computed     in m      in %      in %      in %";
constexpr std::string_view kWellHeadG1 = "Messstelle              x           y     Gitterpunkt lnv  Anzahl Mittelwert in m NHN   RMSE    NRMSE_A   NRMSE_M   R\xB2" " mult";
constexpr std::string_view kWellHeadG2 = "                                                           Messw. gemessen berechnet    in m      in %      in %      in %";
constexpr std::string_view kFlowHeadE1a = "Obs. well               x           y     Bound. cond.    Count   Mean in ";
constexpr std::string_view kFlowHeadE1b = "         RMSE      NRMSE_A    NRMSE_M";
constexpr std::string_view kFlowHeadE2a = "                                                          Meas.   measured computed     in ";
constexpr std::string_view kFlowHeadE2b = "     in %       in %";
constexpr std::string_view kFlowHeadG1a = "Messstelle              x           y     Randbedingung    Anzahl Mittelwert in ";
constexpr std::string_view kFlowHeadG1b = "   RMSE      NRMSE_A    NRMSE_M";
constexpr std::string_view kFlowHeadG2a = "                                                           Messw. gemessen berechnet    in ";
constexpr std::string_view kFlowHeadG2b = "    in %        in %";
// No unit appears here, since the title line above each density table names it. The NRMSE columns
// of the other tables are absent as well.
constexpr std::string_view kDensityHeadE1 = "Obs. well             x           y       Cell index        Number            Mean               RMSE";
constexpr std::string_view kDensityHeadE2 = "                                                             Obs.      measured  calculated";
constexpr std::string_view kDensityHeadG1 = "Messstelle            x           y       Gitterpunkt       Anzahl        Mittelwert             RMSE";
constexpr std::string_view kDensityHeadG2 = "                                                            Messw.    gemessen   berechnet";

const std::string kSeparator(102, '-');

std::string F(float v, int32_t w, int32_t d) {
    return EDIT::F(v, w, d);
}

// The five values of a layer or group row after its counts.
std::string values5(const Record& r, int32_t firstWidth) {
    // The first width also makes the gap behind the counts, which is why it alone is a parameter;
    // the other four columns are fixed at 11.
    return F(r.meanMeasured, firstWidth, 3) + F(r.meanComputed, 11, 3) + F(r.rmse, 11, 3) + F(r.nrmseA, 11, 3) +
           F(r.nrmseM, 11, 3);
}

}  // namespace

// The listing is collected in out, section by section, and goes to path only through writeListing
// at the end, so a failed cell or boundary label returns before the target is touched. The records
// in STATE must be complete before the call: apart from the squared correlation and the density
// scaling, nothing is calculated here.
void ERROR_TXT(std::string_view fromKey, std::string_view toKey, std::string_view fromDate,
               std::string_view toDate, bool whole, int32_t& status) {
    status = 0;
    State& s = STATE;
    // fail does not set status. Each caller must already have the error in it, from the call that
    // failed or from an assignment just before.
    auto fail = [&]() { CATERR("error_txt"); };
    const bool en = INSTALL.language == 1;
    const std::string path = s.resultFolder + spanStem(fromKey, toKey, whole) + ".txt";
    OBSCOMPARE::Listing out;
    const int32_t NL = s.nl, NG = s.ng;

    // 4. Title and layers.
    const Record& all = s.layer(NL + 1);
    // Without pairs in total the title and the layer table drop out. The separator below and the
    // total row of the heads per well are written all the same.
    if (all.pairs > 0) {
        const std::string from(FIXEDTEXT::trimmedBothView(fromDate)), to(FIXEDTEXT::trimmedBothView(toDate));
        if (whole)
            out.raw(en ? "Overall statistics" : "Statistiken fuer den gesamten Zeitraum");
        else
            out.raw(en ? "Statistics from " + from + " to " + to : "Statistiken vom " + from + " bis " + to);
        out.raw("");
        out.raw(en ? kLayerHeadE1 : kLayerHeadG1);
        out.raw(en ? kLayerHeadE2 : kLayerHeadG2);
        // The layers that hold wells with pairs (0: the gauges of the
        // boundaries), each in its own width.
        for (int32_t i = 0; i <= NL; ++i) {
            const Record& r = s.layer(i);
            if (r.wells < 1) continue;
            const std::string number = std::to_string(i);
            // The number is padded to 5 places but never cut: 12 becomes three blanks and 12,
            // while a number of six digits is kept whole and moves its row one place to the right.
            out.raw(std::string(number.size() < 5 ? 5 - number.size() : 0, ' ') + number + EDIT::I(r.wells, 11) +
                    EDIT::I(r.pairs, 11) + values5(r, 16));
        }
        // The label has 9 characters in both languages, and with the count in 7 places it ends at
        // column 16, just as the layer rows do with 5 + 11.
        if (NL >= 1)
            out.raw(std::string(en ? "all MGWL " : "alle MGWL") + EDIT::I(all.wells, 7) + EDIT::I(all.pairs, 11) +
                     values5(all, 16));
    }
    // 5.
    out.raw("");
    out.raw(kSeparator);
    // 6. Groups.
    if (s.ngr > 0) {
        out.raw("");
        out.raw(en ? kGroupHeadE1 : kGroupHeadG1);
        out.raw(en ? kLayerHeadE2 : kLayerHeadG2);
        // The loop stops at the smaller of the two counts. If fewer names than groups are stored,
        // the remaining rows are written with an empty name rather than reading past the names.
        const int32_t groups = std::min(HASH_TABLE_INSTRUCTION::DIM_HASH(MESSSTELLEN::GROUPS.table), s.ngr);
        for (int32_t g = 1; g <= groups; ++g) {
            // Groups lie behind the layers 0 to NL and the total at NL + 1: with NL = 3, group 1
            // is slot 5.
            const Record& r = s.layer(NL + 1 + g);
            const std::string name = g <= static_cast<int32_t>(MESSSTELLEN::GROUPS.names.size())
                                         ? MESSSTELLEN::GROUPS.names[static_cast<size_t>(g - 1)]
                                         : std::string();
            out.raw(OBSCOMPARE::right(FIXEDTEXT::fit(name, 8), 9) + EDIT::I(r.wells, 7) + EDIT::I(r.pairs, 11) +
                     values5(r, 16));
        }
        out.raw("");
        out.raw(kSeparator);
    }
    // flowUnit counts from 1 and the table from 0. The text serves both the discharge totals and
    // the discharges per well.
    const std::string u(OBSCOMPARE::kFlowUnit6[static_cast<size_t>(OBSCOMPARE::flowUnit() - 1)]);
    // 7. Discharges in total.
    if (s.dischargeTotal.pairs > 0) {
        const Record& r = s.dischargeTotal;
        out.raw("");
        out.raw(en ? kDischargeSumE1 : kDischargeSumG1);
        out.raw(en ? std::string(kDischargeSumE2a) + u + std::string(kDischargeSumE2b)
                    : std::string(kDischargeSumG2a) + u + std::string(kDischargeSumG2b));
        out.raw(EDIT::I(r.wells, 6) + EDIT::I(r.pairs, 11) + F(r.rmse, 14, 3) + F(r.nrmseA, 11, 3) +
                 F(r.nrmseM, 11, 3));
        out.raw("");
        out.raw(kSeparator);
    }
    // 8. Heads per well.
    std::vector<std::string> cellNames(static_cast<size_t>(NG));
    // Cell names are built on first use and shared by the head and density tables, so a well found
    // in both is looked up once. The separate flag lets an empty name count as built too.
    std::vector<bool> cellBuilt(static_cast<size_t>(NG), false);
    auto cellOf = [&](int32_t w) -> bool {
        if (cellBuilt[static_cast<size_t>(w - 1)]) return true;
        const MESSSTELLEN::T_PEGSTAMM& p = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)];
        // The cells text passed here belongs to the well's record in STATE, the same text from
        // which ERROR_DBF takes its label and cell columns; it is not a local copy.
        if (!OBSCOMPARE::wellCell(p, cellNames[static_cast<size_t>(w - 1)], s.wells[static_cast<size_t>(w - 1)].cells,
                                  status))
            return false;
        // Set only after success, so that a name from a failed lookup is not taken for a finished
        // one.
        cellBuilt[static_cast<size_t>(w - 1)] = true;
        return true;
    };
    const std::string totalText = FIXEDTEXT::fit(en ? "Total:" : "Summe:", 16);
    out.raw("");
    out.raw(en ? kWellHeadE1 : kWellHeadG1);
    out.raw(en ? kWellHeadE2 : kWellHeadG2);
    out.raw("");
    for (int32_t w = 1; w <= NG; ++w) {
        Record& r = s.wells[static_cast<size_t>(w - 1)];
        if (r.pairs <= 0) continue;
        const MESSSTELLEN::T_PEGSTAMM& p = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)];
        if (!cellOf(w)) return fail();
        std::string row = FIXEDTEXT::fit(p.name, 16) + OBSCOMPARE::placeColumns(p, 12, 2) +
                          OBSCOMPARE::right(cellNames[static_cast<size_t>(w - 1)], 17) + EDIT::I(r.pairs, 6) +
                          F(r.meanMeasured, 10, 3) + F(r.meanComputed, 10, 3) + F(r.rmse, 10, 3) + F(r.nrmseA, 10, 3) +
                          F(r.nrmseM, 10, 3);
        // The squared correlation in percent: cross = 3 with spreads 4 and 3 gives 100 * 9 / 12 =
        // 75. ERROR_DBF stores the same measure as a fraction, 0.75. If either spread is 0 the
        // quotient has no value, and the row ends after NRMSE_M.
        if (r.spreadMeasured > 0.0f && r.spreadComputed > 0.0f)
            row += F(100.0f * r.cross * r.cross / (r.spreadMeasured * r.spreadComputed), 10, 3);
        out.raw(row);
    }
    out.raw("");
    // The 41 blanks replace two coordinates of 12 places and the cell name of 17, which puts the
    // total count under those of the wells. There is no correlation for the total.
    out.raw(totalText + std::string(41, ' ') + EDIT::I(all.pairs, 6) + F(all.meanMeasured, 10, 3) +
             F(all.meanComputed, 10, 3) + F(all.rmse, 10, 3) + F(all.nrmseA, 10, 3) + F(all.nrmseM, 10, 3));
    out.raw("");
    out.raw(kSeparator);
    // 9. Discharges per well.
    if (OBSCOMPARE::dischargesLoaded()) {
        // Loaded discharges are enough for this section. If no well has pairs, the headings and
        // the total row still appear.
        out.raw("");
        out.raw(en ? std::string(kFlowHeadE1a) + u + std::string(kFlowHeadE1b)
                    : std::string(kFlowHeadG1a) + u + std::string(kFlowHeadG1b));
        out.raw(en ? std::string(kFlowHeadE2a) + u + std::string(kFlowHeadE2b)
                    : std::string(kFlowHeadG2a) + u + std::string(kFlowHeadG2b));
        out.raw("");
        for (int32_t w = 1; w <= NG; ++w) {
            const Record& r = s.wellDischarges[static_cast<size_t>(w - 1)];
            if (r.pairs <= 0) continue;
            const MESSSTELLEN::T_PEGSTAMM& p = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)];
            std::string label;
            // The boundary label takes the place of the cell name in this table. It is fetched for
            // each listed well, and an error ends the listing with the status it has set.
            if (!OBSCOMPARE::boundaryLabel(p, label, status)) return fail();
            out.raw(FIXEDTEXT::fit(p.name, 16) + OBSCOMPARE::placeColumns(p, 12, 2) + OBSCOMPARE::right(label, 17) +
                     EDIT::I(r.pairs, 6) + F(r.meanMeasured, 11, 3) + F(r.meanComputed, 11, 3) + F(r.rmse, 11, 3) +
                     F(r.nrmseA, 11, 3) + F(r.nrmseM, 11, 3));
        }
        const Record& t = s.dischargeTotal;
        out.raw("");
        out.raw(totalText + std::string(40, ' ') + EDIT::I(t.pairs, 6) + F(t.meanMeasured, 11, 3) +
                 F(t.meanComputed, 11, 3) + F(t.rmse, 11, 3) + F(t.nrmseA, 11, 3) + F(t.nrmseM, 11, 3));
        out.raw("");
        out.raw(kSeparator);
    }
    // 10. Partial densities.
    if (s.nc > 0 && OBSCOMPARE::densitiesLoaded()) {
        // The scale is applied to the printed values only; the records keep their own unit. Means
        // and RMSE can share the factor because both grow in proportion to the values. With f =
        // 1000, a mean of 0.002 is printed as 2 in exponent form.
        const double f = OBSCOMPARE::densityScale();
        const std::string r6 = OBSCOMPARE::densityUnitText();
        out.raw("");
        for (int32_t c = 1; c <= s.nc; ++c) {
            const std::string label = OBSCOMPARE::componentLabel(c);
            out.raw(en ? "Partial density " + label + " in " + r6 : "Partialdichte " + label + " in " + r6);
            out.raw("");
            out.raw(en ? kDensityHeadE1 : kDensityHeadG1);
            out.raw(en ? kDensityHeadE2 : kDensityHeadG2);
            out.raw("");
            for (int32_t w = 1; w <= NG; ++w) {
                const Record& r = s.density(c, w);
                if (r.pairs <= 0) continue;
                const MESSSTELLEN::T_PEGSTAMM& p = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)];
                // A well without head pairs has not been looked up by the head table, so its cell
                // name may be built only here, and this call can still fail.
                if (!cellOf(w)) return fail();
                out.raw(FIXEDTEXT::fit(p.name, 16) + OBSCOMPARE::placeColumns(p, 11, 2) +
                         OBSCOMPARE::right(cellNames[static_cast<size_t>(w - 1)], 17) + EDIT::I(r.pairs, 9) +
                         EDIT::E(f * r.meanMeasured, 14, 5) + EDIT::E(f * r.meanComputed, 14, 5) +
                         EDIT::E(f * r.rmse, 13, 5));
            }
            // Each component keeps its total in the slot behind the last well: with NG = 20 that
            // is slot 21, which the loop over the wells does not reach.
            const Record& t = s.density(c, NG + 1);
            out.raw("");
            // Coordinates take 11 places here instead of 12, so 2 * 11 + 17 = 39 blanks bring the
            // total count under the others.
            out.raw(totalText + std::string(39, ' ') + EDIT::I(t.pairs, 9) + EDIT::E(f * t.meanMeasured, 14, 5) +
                     EDIT::E(f * t.meanComputed, 14, 5) + EDIT::E(f * t.rmse, 13, 5));
            out.raw("");
            out.raw(kSeparator);
        }
    }
    // 11. - 12.
    if (!OBSCOMPARE::writeListing(path, out)) {
        CatValues v;
        v.a(path, 64);
        // The message reports into its own variable, since a message that succeeds returns 0 and
        // would hide the failed write. status becomes the message's error or, without one, 1, so
        // the caller sees a nonzero value either way.
        int32_t messageStatus = 0;
        CATMESS("OUTPUT", 30, v, messageStatus);
        status = messageStatus != 0 ? messageStatus : 1;
        return fail();
    }
    CatValues v;
    v.a(path, 64);
    // The listing is already written at this point. A problem with the closing message still
    // reaches the caller through status, but only a positive value leads to fail.
    CATMESS("OUTPUT", 50, v, status);
    if (status > 0) fail();
}

}  // namespace STATISTICS
