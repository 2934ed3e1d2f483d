#pragma once
// The shop module: so far only the request for the VIP level templates.
#include "VSingleton.h"

class VMallModule {
    V_SINGLETON(VMallModule)

public:
    void RequestVipTemplateList();

private:
    VMallModule() = default;
};
