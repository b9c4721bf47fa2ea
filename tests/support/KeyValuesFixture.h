// A fresh key-values system per test, with the host simulator's console
// connected so printed messages can be checked. Header-only: it needs hx_core
// and hxhost_sim, which only the key-values tests link.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "HostSimulator.h"
#include "hostlink/HostFileSystem.h"
#include "keyvalues/KeyValues.h"
#include "keyvalues/KeyValuesRuntime.h"
#include "keyvalues/KeyValuesSystem.h"
#include "keyvalues/ParseState.h"
#include "keyvalues/TextBuffer.h"
#include "support/TestPaths.h"

namespace hxtest {

class KeyValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        hxsim::HostSimulator::Get().Reset();
        m_keyValues.emplace(hxsim::HostSimulator::Get().ConsoleTable());
        hxsim::HostSimulator::Get().ClearPrints();
    }
    void TearDown() override {
        for (hx::KeyValues* tree : m_owned) tree->Destroy();
        m_owned.clear();
        m_keyValues.reset();
    }

    hx::CKeyValuesSystem& System() { return hx::KeyValuesSystem(); }
    hxsim::HostSimulator& Host() { return hxsim::HostSimulator::Get(); }

    // Parses text into a new node named "root" in a load of its own with
    // the options of ParseWith, or in state when one is given; the tree is
    // destroyed at the end of the test.
    hx::KeyValues* Parse(const std::string& text, const char* resource = "scripts/test.txt",
                         bool* ok = nullptr, bool escapes = false, hx::ParseState* state = nullptr) {
        auto* root = new hx::KeyValues("root");
        root->SetUsesEscapes(escapes);
        hx::TextBuffer buffer(text.data(), static_cast<int>(text.size()));
        bool result = state ? root->LoadFromBuffer(resource, buffer, *state)
                            : root->LoadFromBuffer(resource, buffer, m_parseOptions);
        if (ok) *ok = result;
        Own(root);
        return root;
    }
    void ParseWith(const hx::ParseOptions& options) { m_parseOptions = options; }
    void Own(hx::KeyValues* tree) { m_owned.push_back(tree); }

    // Console entry 1 text printed since the last clear, concatenated.
    std::string Printed() const {
        std::string all;
        for (const std::string& p : hxsim::HostSimulator::Get().Prints()) all += p;
        return all;
    }
    const std::vector<std::string>& AltPrints() const {
        return hxsim::HostSimulator::Get().AltPrints();
    }

    // Serves files from a scratch game directory through the host's real
    // file system module.
    std::string UseGameDirectory(const std::string& name) {
        std::string dir = ScratchDir(name);
        Host().SetGameDirectory(dir);
        EXPECT_TRUE(Host().LoadFileSystemModule(FileSystemPath()));
        EXPECT_TRUE(hx::fs::LoadFileSystem());
        return dir;
    }

private:
    std::vector<hx::KeyValues*> m_owned;
    hx::ParseOptions m_parseOptions;
    std::optional<hx::KeyValuesRuntime> m_keyValues;
};

}  // namespace hxtest
