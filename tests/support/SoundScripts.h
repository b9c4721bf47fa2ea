// Sound scripts and game directories for tests and benchmarks.
//
//   hxtest::GameDirectory game("my-test");
//   game.Write("scripts/sounds.txt", hxtest::SoundScript()
//       .Attenuation("ATTN_NORM", "0.8")
//       .Definition("door", "\"clip\" \"doors/open.wav\"")
//       .Text());
//   game.Tone("doors/open.wav");
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/AudioFiles.h"

namespace hxtest {

// The text of one sound script: an "attenuations" block (empty unless
// entries are added) and a "SoundDefs" block, inside one outer block.
class SoundScript {
public:
    SoundScript& Attenuation(const std::string& name, const std::string& value);
    SoundScript& WithoutAttenuations();
    SoundScript& WithoutSoundDefs();
    // A definition block; keys is the raw text inside its braces.
    SoundScript& Definition(const std::string& name, const std::string& keys = "");
    // A definition that is a plain value rather than a block.
    SoundScript& PlainDefinition(const std::string& name, const std::string& value);
    // Raw text placed after the two blocks, inside the outer block.
    SoundScript& Extra(const std::string& text);
    std::string Text() const;

private:
    bool m_attenuations = true;
    bool m_soundDefs = true;
    std::vector<std::pair<std::string, std::string>> m_attenuationEntries;
    std::string m_definitions;
    std::string m_extra;
};

// Quotes a key-values token: "text".
std::string Quote(const std::string& text);
// "key" "value"
std::string Key(const std::string& key, const std::string& value);
// "key" { "1" "a" "2" "b" ... }
std::string ListKey(const std::string& key, const std::vector<std::string>& values);

// A fresh game directory under the build tree.
class GameDirectory {
public:
    explicit GameDirectory(const std::string& name);
    const std::string& Path() const { return m_path; }
    // Writes text at the relative path (directories created); the full path.
    std::string Write(const std::string& relative, const std::string& text) const;
    void Remove(const std::string& relative) const;
    // Where the library looks for a clip: <dir>/sound/<clip>.
    std::string ClipPath(const std::string& clip) const;
    bool Tone(const std::string& clip, const hxtest::Tone& tone = {}) const;

private:
    std::string m_path;
};

}  // namespace hxtest
