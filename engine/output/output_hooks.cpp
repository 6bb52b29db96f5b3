/*
 * Holds the single shared hook table; every hook starts null until installed.
 */
#include "output_hooks.h"

OutputServices OUTPUT_SERVICES;
