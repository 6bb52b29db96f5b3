/*
 * Defines the shared hook table; its pointers start as null.
 */
#include "build_services.h"

BuildServices BUILD_SERVICES;
