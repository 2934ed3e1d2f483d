/*
 * Accessors are inline, so this holds just the singleton macro's expansion.
 */
#include "Core/VLocalPlayer.h"

V_SINGLETON_IMPL(VLocalPlayer)
