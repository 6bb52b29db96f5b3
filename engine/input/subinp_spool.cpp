// The model spool: folders, dimensions and origin of the model, the
// magnifier table, the control data set and the restart check, in order.

#include <filesystem>
#include <system_error>

#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/tablefolders.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "foundation/base/utilit90.h"
#include "result_fit.h"
#include "foundation/base/messagepath.h"

namespace {

// The fields of the dimension table and of the origin table.
constexpr INPUTFIELDS::List kDimensionFields{std::to_array<FieldRequest>(
    {{"m", kFieldInteger, true}, {"n", kFieldInteger, true}, {"l", kFieldInteger, true}, {"com", kFieldText, false}})};
constexpr int32_t kColumns = kDimensionFields.slot("m"), kRows = kDimensionFields.slot("n"),
                  kLayers = kDimensionFields.slot("l");
constexpr INPUTFIELDS::List kOriginFields{
    std::to_array<FieldRequest>({{"x0", kFieldReal, true}, {"y0", kFieldReal, true}, {"com", kFieldText, false}})};
constexpr int32_t kX0 = kOriginFields.slot("x0"), kY0 = kOriginFields.slot("y0");

// The folder without a trailing separator.
std::string withoutSeparator(std::string folder) {
    folder = FIXEDTEXT::trimRight(folder);
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

// Looks for a table of the model in the data folder, then in the shared
// database folder: true when found, shared set for the shared folder. A
// failing existence test shows SPOOL 20 (or `sharedMessage` in the shared
// folder) and leaves a positive status.
bool locate(const std::string& name, std::string& path, bool& shared, int32_t& status,
            int32_t sharedMessage = 20) {
    int error = 0;
    const char where = DBASE::FINDTABLE(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, name, path, error);
    if (error != 0) {
        SPOOLPATHERROR(where == 'p' ? sharedMessage : 20, path, status);
        return false;
    }
    shared = where == 'p';
    return where != ' ';
}

// After a control data set that is not there: why the model has the name
// it has, where that is not the folder's own. The name is the folder after
// the last folder talveron of the data folder's path, cut to 8 letters
// (SPOOL 11 names the folder and the name it gave); a path without such a
// folder names no model (SPOOL 13).
void modelNameNote(const std::string& dataFolder, const std::string& model) {
    std::string lower = dataFolder;
    UNCAPSLK(lower);
    const size_t mark = lower.rfind("talveron");
    int32_t shown = 0;
    if (mark == std::string::npos || mark == 0) {
        if (model.empty()) CATMESS("SPOOL", 13, std::span<const int32_t>(), 0, shown);
        return;
    }
    const char delimiter = dataFolder[mark - 1];
    const size_t start = mark + 9;
    if (start >= dataFolder.size()) return;
    const size_t end = dataFolder.find(delimiter, start);
    const std::string folder = dataFolder.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (folder.size() <= 8) return;
    CatValues values;
    values.a(shortenedPath(folder), 64).a(model, 8);
    CATMESS("SPOOL", 11, values, shown);
}

}  // namespace

void SPOOL(int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("spool"); };
    std::string value;
    int32_t sp = 0;
    int32_t blk = 0;
    FILENAME("geodbs", value, sp, blk, status);
    if (status > 0) return fail();
    MODEL_SPOOL.dataFolder = withoutSeparator(value);
    MODEL_SPOOL.sharedFolder = withoutSeparator(PATHOPTION());
    MODEL_SPOOL.sharedGiven = !MODEL_SPOOL.sharedFolder.empty();
    if (!MODEL_SPOOL.sharedGiven) MODEL_SPOOL.sharedFolder = MODEL_SPOOL.dataFolder;
    std::string model = FIXEDTEXT::trimRight(FIXEDTEXT::fit(INSTALL.projectCode, 8));
    UNCAPSLK(model);
    MODEL_SPOOL.modelName = model;
    MODEL_SPOOL.tablePrefix = model.substr(0, 4);
    const std::string& prefix = MODEL_SPOOL.tablePrefix;
    const char sep = INSTALL.pathSeparator;

    // The data folder, which holds the control data set: one that is not
    // there is said as such (the project's name, which it gives, is then
    // unknown too).
    {
        std::error_code ec;
        if (!std::filesystem::is_directory(MODEL_SPOOL.dataFolder.empty() ? std::string(".") : MODEL_SPOOL.dataFolder,
                                           ec)) {
            SPOOLPATHERROR(12, MODEL_SPOOL.dataFolder, status);
            return fail();
        }
    }
    // The control data set.
    const std::string control = MODEL_SPOOL.dataFolder + sep + model + ".dbf";
    const bool exists = TABLEEXISTS(control, status);
    if (status > 0) return fail();
    if (!exists) {
        SPOOLPATHERROR(10, control, status);
        modelNameNote(MODEL_SPOOL.dataFolder, model);
        return fail();
    }

    // Dimensions: the global parameter table, else the dimension table and
    // the origin table.
    std::string path;
    bool shared = false;
    if (locate(prefix + "pa00.dbf", path, shared, status)) {
        MODEL_SPOOL.pa00 = true;
        MODEL_SPOOL.codeForm = 2;
        SPLDIM(path, status);
    } else if (status <= 0) {
        MODEL_SPOOL.pa00 = false;
        MODEL_SPOOL.codeForm = 0;
        if (locate(prefix + "par0.dbf", path, shared, status)) {
            MODEL_SPOOL.codeForm = 1;
            SPLDIM(path, status);
        } else if (status <= 0 && locate(prefix + "para.dbf", path, shared, status)) {
            SPLDIM(path, status);
        } else if (status <= 0) {
            MODEL_SPOOL.codeForm = 1;
            if (locate(prefix + "dime.dbf", path, shared, status, 15)) {
                MODEL_SPOOL.dimensionTable = true;
                READDIM(path, shared, status);
            }
            if (status <= 0 && locate(prefix + "ursp.dbf", path, shared, status, 15)) {
                MODEL_SPOOL.originTable = true;
                READURSP(path, shared, status);
            }
        }
    }
    if (status > 0) return fail();
    RUN.magnifierMode = MODEL_SPOOL.codeForm == 2 ? MagnifierMode::Wide : MagnifierMode::Narrow;

    // Magnifier table.
    const std::string lupe = prefix + "lupe.dbf";
    if (locate(lupe, path, shared, status)) READLUPE(path, FIXEDTEXT::fit(lupe, 12), shared ? 1 : 0, status);
    if (status > 0) return fail();

    // Grids whose cells the engine's cell index cannot number, before any
    // other table is read.
    GRIDINDEXFITS(status);
    if (status > 0) return fail();

    // Control data set and restart check.
    SPLRD(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, model, status);
    if (status > 0) return fail();
    const bool warned = status < 0;
    for (int32_t k = 1; k <= kSpoolSlots; ++k) {
        if (SPOOL_TABLE[static_cast<size_t>(k)].keyword.find("#restar") == std::string::npos) continue;
        TESTREST(status);
        if (status > 0) return fail();
        break;
    }
    status = warned ? -1 : 0;
}

void SPLDIM(std::string_view path, int32_t& status) {
    auto fail = [&]() {
        TABLEABANDON();
        CATERR("spldim");
    };
    DBASE::DBOPEN(path, status);
    if (status > 0) return fail();
    if (MODEL_SPOOL.codeForm == 0) MODEL_SPOOL.codeForm = DBASE::DBFIELDL("lupe") == 1 ? 1 : 2;
    RUN.magnifierMode = MODEL_SPOOL.codeForm == 2 ? MagnifierMode::Wide : MagnifierMode::Narrow;

    // The table ends with its largest column, row and layer numbers: the
    // last record (which the layer keeps after opening) gives the sizes:
    // the closing column and row (at least 2: a grid of one column and one
    // row) and the last layer (at least 1); template rows after it hold no
    // cell. A refusal names the record and the field after its message.
    std::string last = DBASE::TABLE.recordBuffer.substr(0, static_cast<size_t>(DBASE::TABLE.recordLength));
    int32_t lastRecord = DBASE::TABLE.recordCount;
    while (lastRecord > 1 && TEMPLATECOMMENT(DBASE::DBTEXT(last, "com"))) {
        char deleted = ' ';
        if (!DBASE::DBRECORD(--lastRecord, last, deleted)) break;
    }
    const size_t cut = path.find_last_of(INSTALL.pathSeparator);
    const std::string_view file = cut == std::string_view::npos ? path : path.substr(cut + 1);
    int32_t numbers[3] = {0, 0, 0};
    const char* names[3] = {"is", "jz", "mg"};
    // A table without one of the key's fields is refused for the field
    // before any of its records is taken.
    for (const char* name : names) {
        if (DBASE::DBFIELDL(name) > 0) continue;
        PLACETABLE(file, 0);
        ERRORLOGMOD::OUTMESS(placeLine(name));
        CatValues values;
        values.a(name, 10).a(shortenedPath(path), 64);
        CATMESS("DBOPEN", 60, values, status);
        if (status == 0) status = 4;
        return fail();
    }
    MODEL_SPOOL.parameterTable = std::string(file);
    PLACETABLE(file, lastRecord);
    for (int32_t c = 0; c < 3; ++c) {
        std::string text;
        int32_t flag = 0;
        DBASE::DBASCI(last, names[c], text, flag);
        int32_t value = 0;
        if (flag == 0) GEOINT(text, value, flag);
        if (flag != 0) {
            CATMESS("SPOOL", 60, std::span<const int32_t>(), 0, status);
            if (status == 0) status = 4;
            ERRORLOGMOD::OUTMESS(placeLine(names[c], "."));
            return fail();
        }
        numbers[c] = value;
    }
    const int32_t m = numbers[0] - 1;
    if (m < 0) {
        CatValues values;
        values.a(shortenedPath(path), 64);
        CATMESS("DBOPEN", 80, values, status);
        if (status == 0) status = 4;
        ERRORLOGMOD::OUTMESS(placeLine("is", "."));
        ERRORLOGMOD::OUTMESS(allowedLine(allowedFrom(2)));
        return fail();
    }
    for (int32_t c = 0; c < 3; ++c) {
        const int32_t least = c < 2 ? 2 : 1;
        if (numbers[c] >= least) continue;
        CATMESS("SPOOL", 60, std::span<const int32_t>(), 0, status);
        if (status == 0) status = 4;
        ERRORLOGMOD::OUTMESS(placeLine(names[c], "."));
        ERRORLOGMOD::OUTMESS(allowedLine(allowedFrom(least)));
        return fail();
    }
    DBASE::DBCLOS(status);
    if (status > 0) return fail();
    MODEL_SPOOL.m = m;
    MODEL_SPOOL.n = numbers[1] - 1;
    MODEL_SPOOL.l = numbers[2];
    status = 0;
}

void READDIM(std::string_view path, bool shared, int32_t& status) {
    const size_t cut = path.find_last_of(INSTALL.pathSeparator);
    InputTable t =
        tableAt("readdim", path, cut == std::string_view::npos ? path : path.substr(cut + 1), shared);
    INPUTFIELDS::request(t, kDimensionFields);
    READTABLE(
        t,
        [](int32_t, int32_t&) {
            MODEL_SPOOL.m = INPUTFIELDS::field(kColumns).intValue;
            MODEL_SPOOL.n = INPUTFIELDS::field(kRows).intValue;
            MODEL_SPOOL.l = INPUTFIELDS::field(kLayers).intValue;
        },
        status);
}

void READURSP(std::string_view path, bool shared, int32_t& status) {
    const size_t cut = path.find_last_of(INSTALL.pathSeparator);
    InputTable t =
        tableAt("readursp", path, cut == std::string_view::npos ? path : path.substr(cut + 1), shared);
    INPUTFIELDS::request(t, kOriginFields);
    READTABLE(
        t,
        [](int32_t, int32_t&) {
            MODEL_SPOOL.x0 = INPUTFIELDS::field(kX0).realValue;
            MODEL_SPOOL.y0 = INPUTFIELDS::field(kY0).realValue;
        },
        status);
}
