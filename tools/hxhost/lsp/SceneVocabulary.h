// The steps of a scene's timeline and each step's keys, as the scene reader
// itself lists them in its messages: asked once, with small probe scenes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace hxlsp {

class SceneVocabulary {
public:
    explicit SceneVocabulary(std::string scratch) : m_scratch(std::move(scratch)) {}
    const std::vector<std::string>& Steps();
    const std::vector<std::string>& Keys(const std::string& step);

private:
    // The names listed after marker in the reader's problems with scene text.
    std::vector<std::string> Listed(const std::string& text, const std::string& marker);

    std::string m_scratch;
    bool m_haveSteps = false;
    std::vector<std::string> m_steps;
    std::map<std::string, std::vector<std::string>> m_keys;
};

}  // namespace hxlsp
