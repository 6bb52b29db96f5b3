// The model spool: where the model's tables lie and the size of its global
// grid.
#pragma once

#include <cstdint>
#include <string>

// Model spool: where the model's tables lie and the size of its global grid,
// set by the model spool at the start of the input phase and read by every
// input reader.
struct ModelSpool {
    std::string dataFolder;       // value of "geodbs", no trailing separator
    std::string sharedFolder;     // shared database folder ("path(...)" item), else the data folder
    bool sharedGiven = false;     // the file-name table named a shared database folder
    std::string modelName;        // the project's model name, lower case, trimmed (at most 8)
    std::string tablePrefix;      // its first four characters: the prefix of every table name
    int32_t m = 0, n = 0, l = 0;  // columns, rows and layers of the global grid
    double x0 = 0.0, y0 = 0.0;    // model origin
    bool pa00 = false;            // the global parameter table is a pa00 table
    std::string parameterTable;   // the file name of the global parameter table ("exampar0.dbf")
    // Magnifier-code form of the tables: 0 undecided, 1 one character ("1"
    // to "9", "a" to "v"), 2 numbers up to 99. The numeric form also sets
    // RUN.magnifierMode to Wide (runsettings.h), which the key routines read.
    int32_t codeForm = 0;
    // The boundary result tables start with the output date (DATUM) and
    // carry only as many concentration fields as the components need.
    bool datedTables = false;
    bool dimensionTable = false;  // m, n, l came from the dimension table
    bool originTable = false;     // x0, y0 came from the origin table
};
extern ModelSpool MODEL_SPOOL;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetModelSpool();
