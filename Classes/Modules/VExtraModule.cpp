/*
 * Supplies the singleton definition of the help-page module through a macro.
 */
#include "Modules/VExtraModule.h"

V_SINGLETON_IMPL(VExtraModule)
