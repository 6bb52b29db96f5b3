// The start-up of the service hooks. Lower layers reach the routines of
// upper subsystems through tables of hooks (BUILD_SERVICES, FLOW_SERVICES,
// OUTPUT_SERVICES); each subsystem that owns such a routine fills its hooks
// in its install(). installAll() calls every install(); the program calls
// it at start-up (veldra_main.cpp), and VELDRAUP calls it again for a host
// program that enters the engine there. A hook whose routine is not built
// yet stays empty, and the step that needs it says so when a run asks for
// it. The test tests/engine/run/hooks_test.cpp lists every hook with the
// routine that fills it.
#pragma once

// Calls the install() of every subsystem that owns a hooked routine; calling
// it again changes nothing.
void installAll();
