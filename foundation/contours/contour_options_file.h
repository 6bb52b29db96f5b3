// The texts of the contour options file "isoline.cfg", which the engine and
// the tool box both read and write: the describing text of each of its 30
// value lines in German and English (Windows-1252 bytes), the velocity and
// dry-area lines written whole, the line widths and the file's heading.
// Each program writes two of the describing texts in its own spelling; the
// writer names itself. The readers read the value columns only, so either
// spelling reads alike.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace CONTOUR_OPTIONS_FILE {

// Which program writes the file.
enum class Writer { Engine, ToolBox };

// Line widths in millimetres, by the width index 0 to 7.
inline constexpr std::array<std::string_view, 8> kLineWidths = {"0.13", "0.18", "0.25", "0.35",
                                                                 "0.50", "1.00", "1.50", "2.00"};

// The heading comment lines of a new file (without line ends).
inline constexpr std::array<std::string_view, 3> heading(bool english) {
    return {"*", english ? "* Standards for contour line output" : "* Standards f\xFCr die Isolinienausgabe", "*"};
}

// The describing text of value line 1 to 30 (from column 9); lines 10 and
// 18 are written whole (velocityLine, dryAreaLine), line 3 of "m HN" and
// line 22 of an English yes have texts of their own.
inline constexpr std::string_view lineText(int32_t line, bool english, Writer writer) {
    struct Texts {
        std::string_view de, en;
    };
    constexpr std::array<Texts, 31> kTexts = {{
        {"", ""},
        {"Ausgabe Isolinien", "Output contour lines"},
        {"Ausgabe Isofl\xE4"
         "chen",
         "Output Isoareas"},
        {"Ausgabedimension", "Outputdimension"},
        {"Farbe Isolinien", "Color contour lines"},
        {"Linienst\xE4rke in mm", "Linewidth in mm"},
        {"Hintergrundfarbe", "Backgroundcolor"},
        {"Farbe Flie\xDFpfeile", "Color flow arrows"},
        {"L\xE4nge Flie\xDFpfeile in m", "Length of flow arrows in m"},
        {"Abstand Flie\xDFpfeile in m", "Distance of flow arrows in m"},
        {"", ""},
        {"Farbe Bahnlinien", "Color pathlines"},
        {"Beschriftung Bahnlinien mit Laufzeit", "Inscription pathlines with time"},
        {"Beschriftung Bahnlinien mit Datum", "Inscription pathlines with date"},
        {"Farbe Wanderpunkte", "Color particle tracking"},
        {"Messstellenzeitintervall in a", "Observation well intervall in a"},
        {"Messstellentoleranz in m", "Observation well tolerance in m"},
        {"Messwerte anzeigen", "show measured values"},
        {"", ""},
        {"Ber\xFC"
         "cksichtigung von Filterbrunnen",
         "Consideration of filter wells"},
        {"Randwerte linear extrapolieren", "Extrapolation of boundary values"},
        {"Datenbasis anzeigen", "show database"},
        {"ausgew\xE4hlte Flie\xDFgew\xE4sser anzeigen", "show selected rivers"},
        {"alle Flie\xDFgew\xE4sser anzeigen", "show all rivers"},
        {"Topographie anzeigen", "show topography"},
        {"Label und Legende anzeigen", "show label and legend"},
        {"Ausgabe mit Massstab", "print-out with scale"},
        {"Farbe St\xF6rungen", "Color perturbations"},
        {"Schwellwert St\xF6rungen", "Threshold perturbations"},
        {"Isolinien unterbrechen", "Interrupt contour lines"},
        {"Messtellen ohne Messwert anzeigen", "show obs. without values"},
    }};
    if (line < 1 || line > 30) return "";
    // The tool box's own spellings.
    if (writer == Writer::ToolBox && line == 29 && english) return "interrupt contour lines";
    if (writer == Writer::ToolBox && line == 30 && !english) return "Messstellen ohne Messwert anzeigen";
    const Texts& t = kTexts[static_cast<size_t>(line)];
    return english ? t.en : t.de;
}

// Line 22 of an English file when the selected rivers are shown.
inline constexpr std::string_view kSelectedRiversYes = "yes     show selectes rivers";

// Line 10, whole, by the velocity kind 0 (none) to 3; another kind is
// written as none, so that the lines after it keep their places.
inline constexpr std::string_view velocityLine(int32_t kind, bool english) {
    constexpr std::array<std::string_view, 4> kDe = {
        "nein    Migrationsgeschwindigkeit (m/d)", "ja      Filtergeschwindigkeit (m/d)",
        "ja      Abstandsgeschwindigkeit (m/d)", "ja      Migrationsgeschwindigkeit (m/d)"};
    constexpr std::array<std::string_view, 4> kEn = {"no      Migration velocity (m/d)", "yes     Darcy velocity (m/d)",
                                                     "yes     Distance velocity (m/d)",
                                                     "yes     Migration velocity (m/d)"};
    const size_t k = kind >= 0 && kind <= 3 ? static_cast<size_t>(kind) : 0;
    return english ? kEn[k] : kDe[k];
}

// The words of line 10 that name velocity kinds 1 to 3.
inline constexpr std::array<std::string_view, 3> velocityWords(bool english) {
    return english ? std::array<std::string_view, 3>{"Darcy", "Distance", "Migration"}
                   : std::array<std::string_view, 3>{"Filtergeschwindigkeit", "Abstandsgeschwindigkeit",
                                                     "Migrationsgeschwindigkeit"};
}

// Line 18, whole: dry areas not shown, or shown by the kind 1 (GWL) or any
// other (MGWL).
inline constexpr std::string_view dryAreaLine(bool shown, int32_t kind, bool english) {
    if (!shown) return english ? "no      show GW-free areas" : "nein    GW-freie Gebiete ausweisen";
    if (kind == 1) return english ? "yes     show GW-free areas (GWL)" : "ja      GW-freie Gebiete ausweisen (GWL)";
    return english ? "yes     show GW-free areas (MGWL)" : "ja      GW-freie Gebiete ausweisen (MGWL)";
}

// The start of line 3 after the unit when the unit is "m HN" (the datum
// shift and " m)" follow).
inline constexpr std::string_view datumShiftText(bool english) {
    return english ? "Outputdimension (m NHN - " : "Ausgabedimension (m NHN - ";
}

}  // namespace CONTOUR_OPTIONS_FILE
