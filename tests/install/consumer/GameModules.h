// What the game's server and client modules do with the library, seen from
// the engine: it hands in its tables and, between the two sides, delivers
// what the server sent.
#pragma once

#include <string>

struct EngineTables {
    void* console;
    void* server;
    void* client;
    void (*deliver)();  // the engine passes the server's messages and events on
};

// Loads the library, starts both sides and plays sound on the server.
// Empty on success, otherwise what failed.
std::string RunGame(const EngineTables& engine, const char* sound);
