/*
 * Assembles sound scripts as quoted key-value text and manages the scratch game directory they are
 * written to. SoundScript's setters only collect pieces and return the object for chaining; Text
 * puts the blocks together, so calls for different blocks may come in any order. GameDirectory
 * gets its root from ScratchDir and leaves audio to MakeTone.
 */
#include "support/SoundScripts.h"

#include <filesystem>
#include <fstream>

#include "support/TestPaths.h"

namespace hxtest {

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

std::string Key(const std::string& key, const std::string& value) {
    return Quote(key) + " " + Quote(value) + "\n";
}

std::string ListKey(const std::string& key, const std::vector<std::string>& values) {
    std::string text = Quote(key) + "\n{\n";
    // Keys count from 1, and an empty list still yields a block with nothing in it.
    for (std::size_t i = 0; i < values.size(); ++i)
        text += "  " + Key(std::to_string(i + 1), values[i]);
    return text + "}\n";
}

SoundScript& SoundScript::Attenuation(const std::string& name, const std::string& value) {
    m_attenuationEntries.emplace_back(name, value);
    return *this;
}

// Entries already added are kept, but Text leaves the whole block out.
SoundScript& SoundScript::WithoutAttenuations() {
    m_attenuations = false;
    return *this;
}

SoundScript& SoundScript::WithoutSoundDefs() {
    m_soundDefs = false;
    return *this;
}

SoundScript& SoundScript::Definition(const std::string& name, const std::string& keys) {
    // A newline is added only when keys has text that lacks one, so the closing brace starts its
    // own line.
    m_definitions += "  " + Quote(name) + "\n  {\n" + keys + (keys.empty() || keys.back() == '\n' ? "" : "\n") +
                    "  }\n";
    return *this;
}

SoundScript& SoundScript::PlainDefinition(const std::string& name, const std::string& value) {
    m_definitions += "  " + Key(name, value);
    return *this;
}

SoundScript& SoundScript::Extra(const std::string& text) {
    m_extra += text;
    return *this;
}

std::string SoundScript::Text() const {
    std::string text = "\"sounds\"\n{\n";
    if (m_attenuations) {
        text += "\"attenuations\"\n{\n";
        for (const auto& [name, value] : m_attenuationEntries) text += "  " + Key(name, value);
        text += "}\n";
    }
    if (m_soundDefs) text += "\"SoundDefs\"\n{\n" + m_definitions + "}\n";
    // The extra text goes in verbatim, so it must bring its own final newline if the closing brace
    // is to stand alone.
    return text + m_extra + "}\n";
}

// ScratchDir empties the directory, so a second object with the same name in one process wipes the
// first one's files.
GameDirectory::GameDirectory(const std::string& name) : m_path(ScratchDir(name)) {}

std::string GameDirectory::Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path full = std::filesystem::path(m_path) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << text;
    return full.string();
}

void GameDirectory::Remove(const std::string& relative) const {
    // A file that does not exist is not an error here.
    std::filesystem::remove(std::filesystem::path(m_path) / relative);
}

std::string GameDirectory::ClipPath(const std::string& clip) const { return m_path + "/sound/" + clip; }

bool GameDirectory::Tone(const std::string& clip, const hxtest::Tone& tone) const {
    // The encoding follows tone.format, not the clip's extension; FormatForPath can supply a
    // matching value.
    return MakeTone(ClipPath(clip), tone);
}

}  // namespace hxtest
