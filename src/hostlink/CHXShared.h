// The host connection: copies the tables a game module passes on.
#pragma once

#include "IHXShared.h"

namespace hx {

class CHXShared final : public IHXShared {
public:
    void ConnectConsole(void* table) override;
    void ConnectServerEngine(void* table) override;
    void ConnectClientEngine(void* table) override;
};

}  // namespace hx
