// The options dialog of the pit-lake coupling (template 155) and the check
// of its number fields when they lose the focus.

#include <cstdio>
#include <string>

#include "foundation/base/fixedtext.h"
#include "toolbox/dialog/optdlg_common.h"
#include "pitcoupling.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_screen.h"

namespace PITCOUPLING {

namespace {

using PLATFORM::ControlKind;
constexpr int32_t kTemplate = 155;

// The template holds the German texts; the set-up puts in those of the
// language. Places: dialog units doubled.
constexpr OPTDLG::Row kRows[] = {
    {1, ControlKind::DefaultButton, 480, 390, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 380, 390, 90, 28, "Cancel", "Cancel"},
    {15013, ControlKind::Group, 10, 8, 270, 150, "Bestimmung Sohlh\xF6he", "Bestimmung Sohlh\xF6he"},
    {10892, ControlKind::Radio, 20, 30, 250, 22, "Minimum", "Minimum"},
    {15010, ControlKind::Radio, 20, 54, 250, 22, "Maximum", "Maximum"},
    {15011, ControlKind::Radio, 20, 78, 250, 22, "Arithmetisches Mittel", "Arithmetisches Mittel"},
    {15012, ControlKind::Radio, 20, 102, 250, 22, "Gewichtetes Mittel", "Gewichtetes Mittel"},
    {15028, ControlKind::Radio, 20, 126, 250, 22, "Z im Zell-Mittelpunkt", "Z im Zell-Mittelpunkt"},
    {15014, ControlKind::Group, 10, 166, 270, 102, "Ausgabeoptionen", "Ausgabeoptionen"},
    {10903, ControlKind::CheckBox, 20, 188, 250, 22, "Ausgabe PARA", "Ausgabe PARA"},
    {15015, ControlKind::CheckBox, 20, 212, 250, 22, "Ausgabe RAST", "Ausgabe RAST"},
    {15016, ControlKind::CheckBox, 20, 236, 250, 22, "Ausgabe Check-Para", "Ausgabe Check-Para"},
    {15022, ControlKind::Group, 290, 8, 290, 260, "Optionen", "Optionen"},
    {15020, ControlKind::Label, 300, 30, 270, 20, "Maximaler See-Wasserstand", "Maximaler See-Wasserstand"},
    {15021, ControlKind::Edit, 300, 52, 200, 24, "", ""},
    {-1, ControlKind::Label, 506, 52, 60, 24, "m", "m"},
    {15027, ControlKind::Label, 300, 80, 270, 20, "Minimale H\xF6he f\xFCr aktives Element",
     "Minimale H\xF6he f\xFCr aktives Element"},
    {15017, ControlKind::Edit, 300, 102, 200, 24, "", ""},
    {-1, ControlKind::Label, 506, 102, 60, 24, "m", "m"},
    {15019, ControlKind::Label, 300, 130, 270, 20, "\xDC" "berstand horizontale Kopplung",
     "\xDC" "berstand horizontale Kopplung"},
    {15018, ControlKind::Edit, 300, 152, 200, 24, "", ""},
    {-1, ControlKind::Label, 506, 152, 60, 24, "m", "m"},
    {15023, ControlKind::Label, 300, 180, 270, 20, "Kolmationswert", "Kolmationswert"},
    {15024, ControlKind::Edit, 300, 202, 200, 24, "", ""},
    {-1, ControlKind::Label, 506, 202, 60, 24, "m/s", "m/s"},
    {15025, ControlKind::Label, 300, 228, 270, 20, "Dicke der Kolmation", "Dicke der Kolmation"},
    {15026, ControlKind::Edit, 300, 250, 200, 24, "", ""},
    {-1, ControlKind::Label, 506, 250, 60, 24, "m", "m"},
    {15030, ControlKind::Group, 10, 276, 570, 100, "Kopplung oberer Randelemente", "Kopplung oberer Randelemente"},
    {15029, ControlKind::CheckBox, 20, 298, 400, 22, "Immer horizontal koppeln", "Immer horizontal koppeln"},
    {15031, ControlKind::CheckBox, 20, 322, 400, 22, "Nie vertikal koppeln", "Nie vertikal koppeln"},
};

bool english() {
    return INSTALL.language == 1;
}

// Fixed point of the decimals in 10 characters.
std::string fixed10(double value, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%10.*f", decimals, value);
    return b;
}

// One digit before and one after the point and a signed two-digit
// exponent, right-aligned in 8 characters.
std::string scientific8(double value) {
    char b[64];
    std::snprintf(b, sizeof b, "%8.1E", value);
    return b;
}

std::string shiftedLeft(const std::string& text) {
    return FIXEDTEXT::fit(FIXEDTEXT::trimLeft(text), 10);
}

// The labels that carry the prefix.
std::string outputLabel(const char* name) {
    return std::string(english() ? "Output " : "Ausgabe ") + FIXEDTEXT::trimRight(data().options.prefix) + name;
}

}  // namespace

void registerDialogTemplate() {
    OPTDLG::addTemplate(kTemplate, "Dialog", 590, 430, kRows, false);
}

std::string fieldText(int32_t control) {
    const Options& o = data().options;
    switch (control) {
        case 15021: return shiftedLeft(fixed10(o.zlakemax, 1));
        case 15018: return shiftedLeft(fixed10(o.overlap, 1));
        case 15024: return FIXEDTEXT::fit(scientific8(o.kfcolm), 10);
        case 15017: return shiftedLeft(fixed10(o.minthick, 2));
        case 15026: return shiftedLeft(fixed10(o.dcolm, 1));
        default: return std::string(10, ' ');
    }
}

namespace {

// The field's test: false after its message, the field then showing the
// option's value again.
bool fieldPasses(PLATFORM::Dialog& dialog, int32_t control) {
    const Options& o = data().options;
    const bool en = english();
    const char* invalid = en ? "Please enter a valid value!" : "Bitte einen g\xFCltigen Wert eingeben!";
    const char* invalidSpaced = en ? "Please enter a valid value !" : "Bitte einen g\xFCltigen Wert eingeben!";
    const char* above005 = en ? "Please enter a value > 0.05!" : "Bitte einen Wert > 0.05 eingeben!";
    const char* message = nullptr;
    const char* bad = invalid;
    std::string reset;
    double v = 0.0;
    const bool number = OPTDLG::textReal8(FIXEDTEXT::fit(dialog.text(control), 10), v);
    switch (control) {
        case 15017:
            if (v < 0.05) message = above005;
            reset = FIXEDTEXT::trimLeft(fixed10(o.minthick, 2));
            break;
        case 15018:
            if (v < 0.05) message = above005;
            reset = FIXEDTEXT::trimLeft(fixed10(o.overlap, 1));
            break;
        case 15021:
            // Without points there is no range to hold the level in.
            if (o.zpmin <= o.zlakemax && (v < o.zpmin || v > o.zlakemax))
                message = en ? "The entered value is beyond a valid range!"
                             : "Der eingegebene Wert ist au\xDF" "erhalb des g\xFCltigen Bereichs!";
            reset = FIXEDTEXT::trimLeft(fixed10(o.zlakemax, 1));
            break;
        case 15024:
            bad = invalidSpaced;
            if (v <= 0.0) message = en ? "Please enter a value > 0!" : "Bitte einen Wert > 0 eingeben!";
            reset = FIXEDTEXT::trimLeft(scientific8(o.kfcolm));
            break;
        case 15026:
            bad = invalidSpaced;
            if (v < 0.0) message = en ? "Please enter a positive value!" : "Bitte einen positiven Wert eingeben!";
            reset = FIXEDTEXT::trimLeft(fixed10(o.dcolm, 1));
            break;
        default: return true;
    }
    if (!number) message = bad;
    if (message == nullptr) return true;
    TLV::DAFFIRM(message, 1);
    dialog.setText(control, reset);
    return false;
}

}  // namespace

void TEXTCHANGE(PLATFORM::Dialog& dialog, int32_t control) {
    fieldPasses(dialog, control);
}

void SHOWOPTIONDIALOG(int32_t& status) {
    registerDialogTemplate();
    Options& o = data().options;
    const bool en = english();
    auto d = OPTDLG::create(kTemplate);
    if (!d) {
        status = 1;
        return;
    }
    const std::string prefix = FIXEDTEXT::trimRight(o.prefix);
    d->setCaption((en ? std::string("Coupling of open pit lake ") : std::string("Standgew\xE4sserkopplung ")) + prefix);
    d->setChecked(10892, true);
    d->setText(10892, "Minimum");
    d->setText(15010, "Maximum");
    d->setText(15011, en ? "Arithmetic average" : "Arithmetisches Mittel");
    d->setText(15012, en ? "Weighted average" : "Gewichtetes Mittel");
    d->setText(15028, en ? "Z-coordinate in cell center" : "Z-Koordinate im Zellmittelpunkt");
    d->setText(15023, en ? "Value for Colmation" : "Wert der Kolmation");
    d->setText(15027, en ? "Minimum height for active element" : "Minimale H\xF6he f\xFCr aktives Element");
    d->setText(15019, en ? "Overlap for hori. coupling" : "\xDC" "berstandsh\xF6he f\xFCr horiz. Kopplung");
    // The two labels the German template leaves in German get their
    // English texts as well.
    d->setText(15020, en ? "Maximum lake water level" : "Maximaler See-Wasserstand");
    d->setText(15025, en ? "Thickness of colmation" : "Dicke der Kolmation");
    d->setText(10903, outputLabel("PARA.SHP"));
    d->setText(15015, outputLabel("RAST.DBF"));
    d->setText(15016, outputLabel("Check.SHP"));
    d->setText(15029, en ? "Always horizontal coupling" : "Immer horizontal koppeln");
    d->setText(15031, en ? "No vertical coupling" : "Nie vertikal koppeln");
    d->setChecked(10903, o.wrpara);
    d->setChecked(15015, o.wrrast);
    d->setChecked(15016, o.wrcheck);
    d->setChecked(15029, o.alwayshor);
    d->setChecked(15031, o.neverver);
    d->setText(15014, en ? "Generate files" : "Erzeuge Dateien");
    d->setText(15022, en ? "Options" : "Einstellungen");
    d->setText(15013, en ? "Consideration Z-coordinate" : "Verschneiden der Z-Koordinate");
    d->setText(15030, en ? "Coupling of upper boundary elements" : "Kopplung oberer Randelemente");
    for (int32_t id : {15021, 15018, 15024, 15017, 15026}) d->setText(id, fieldText(id));
    for (int32_t id : {15021, 15018, 15024, 15026, 15017}) d->setLeaveCallback(id, TEXTCHANGE);
    // OK with a field that was never left checks it as well: a field that
    // fails gets its message and the dialog stays.
    for (;;) {
        if (d->run() != PLATFORM::kOk) {
            status = -1;
            return;
        }
        bool passed = true;
        for (int32_t id : {15021, 15017, 15018, 15024, 15026}) passed = fieldPasses(*d, id) && passed;
        if (passed) break;
    }
    const int32_t radios[] = {10892, 15010, 15011, 15012, 15028};
    for (int32_t k = 0; k < 5; ++k)
        if (d->checked(radios[k])) {
            o.zmethod = k + 1;
            break;
        }
    o.wrpara = d->checked(10903);
    o.wrrast = d->checked(15015);
    o.wrcheck = d->checked(15016);
    o.alwayshor = d->checked(15029);
    o.neverver = d->checked(15031);
    double level = 0.0;
    float value = 0.0f;
    if (OPTDLG::textReal8(FIXEDTEXT::fit(d->text(15021), 10), level)) {
        o.zlakemax = level;
        o.enteredLevel = level;
    }
    if (OPTDLG::textReal(FIXEDTEXT::fit(d->text(15018), 10), value)) o.overlap = value;
    if (OPTDLG::textReal(FIXEDTEXT::fit(d->text(15024), 10), value)) o.kfcolm = value;
    if (OPTDLG::textReal(FIXEDTEXT::fit(d->text(15017), 10), value)) o.minthick = value;
    if (OPTDLG::textReal(FIXEDTEXT::fit(d->text(15026), 10), value)) o.dcolm = value;
    status = 0;
}

}  // namespace PITCOUPLING
