/*
 * Defines the single hook table; its hooks start out null.
 */
#include "flow_services.h"

FlowServices FLOW_SERVICES;
