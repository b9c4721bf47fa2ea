// Root of every interface handed out by CreateInterface.
#pragma once

class IBaseInterface {
public:
    virtual ~IBaseInterface() = default;
};
