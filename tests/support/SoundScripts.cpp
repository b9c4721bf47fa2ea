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
    for (std::size_t i = 0; i < values.size(); ++i)
        text += "  " + Key(std::to_string(i + 1), values[i]);
    return text + "}\n";
}

SoundScript& SoundScript::Attenuation(const std::string& name, const std::string& value) {
    attenuationEntries_.emplace_back(name, value);
    return *this;
}

SoundScript& SoundScript::WithoutAttenuations() {
    attenuations_ = false;
    return *this;
}

SoundScript& SoundScript::WithoutSoundDefs() {
    soundDefs_ = false;
    return *this;
}

SoundScript& SoundScript::Definition(const std::string& name, const std::string& keys) {
    definitions_ += "  " + Quote(name) + "\n  {\n" + keys + (keys.empty() || keys.back() == '\n' ? "" : "\n") +
                    "  }\n";
    return *this;
}

SoundScript& SoundScript::PlainDefinition(const std::string& name, const std::string& value) {
    definitions_ += "  " + Key(name, value);
    return *this;
}

SoundScript& SoundScript::Extra(const std::string& text) {
    extra_ += text;
    return *this;
}

std::string SoundScript::Text() const {
    std::string text = "\"sounds\"\n{\n";
    if (attenuations_) {
        text += "\"attenuations\"\n{\n";
        for (const auto& [name, value] : attenuationEntries_) text += "  " + Key(name, value);
        text += "}\n";
    }
    if (soundDefs_) text += "\"SoundDefs\"\n{\n" + definitions_ + "}\n";
    return text + extra_ + "}\n";
}

GameDirectory::GameDirectory(const std::string& name) : path_(ScratchDir(name)) {}

std::string GameDirectory::Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path full = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << text;
    return full.string();
}

void GameDirectory::Remove(const std::string& relative) const {
    std::filesystem::remove(std::filesystem::path(path_) / relative);
}

std::string GameDirectory::ClipPath(const std::string& clip) const { return path_ + "/sound/" + clip; }

bool GameDirectory::Tone(const std::string& clip, const hxtest::Tone& tone) const {
    return MakeTone(ClipPath(clip), tone);
}

}  // namespace hxtest
