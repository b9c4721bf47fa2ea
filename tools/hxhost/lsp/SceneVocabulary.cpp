/*
 * Learns which names the scene reader accepts by loading a tiny scene with a deliberately unknown
 * name and cutting the list out of the resulting problem text. The steps are asked for once and
 * each step's keys once; later calls answer from the kept lists.
 */
#include "SceneVocabulary.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Scene.h"

namespace hxlsp {

namespace {
constexpr const char* kProbeName = "zz_not_a_name";
}

std::vector<std::string> SceneVocabulary::Listed(const std::string& text, const std::string& marker) {
    std::error_code ec;
    std::filesystem::create_directories(m_scratch, ec);
    const std::string path = m_scratch + "/probe-scene.txt";
    std::vector<std::string> names;
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file.flush()) return names;
    }
    hxhost::Scene scene;
    std::istringstream problems(hxhost::LoadScene(path, scene));
    for (std::string line; std::getline(problems, line);) {
        const std::size_t at = line.find(marker);
        if (at == std::string::npos) continue;
        // With the marker "steps are ", a line ending in "steps are a, b" gives "a" and "b"; the
        // blanks before a name are dropped.
        std::istringstream list(line.substr(at + marker.size()));
        for (std::string name; std::getline(list, name, ',');) {
            const std::size_t b = name.find_first_not_of(' ');
            if (b != std::string::npos) names.push_back(name.substr(b));
        }
        break;
    }
    return names;
}

const std::vector<std::string>& SceneVocabulary::Steps() {
    if (!m_haveSteps) {
        m_steps = Listed(std::string("\"scene\" { \"timeline\" { \"") + kProbeName + "\" { } } }\n", "steps are ");
        m_haveSteps = true;
    }
    return m_steps;
}

const std::vector<std::string>& SceneVocabulary::Keys(const std::string& step) {
    auto it = m_keys.find(step);
    if (it != m_keys.end()) return it->second;
    std::vector<std::string> keys;
    // Only a step the reader itself listed is put into a probe scene; for another name an empty
    // list is kept and returned.
    for (const std::string& known : Steps())
        if (known == step)
            keys = Listed("\"scene\" { \"timeline\" { \"" + step + "\" { \"" + kProbeName + "\" \"1\" } } }\n",
                          step + " takes ");
    return m_keys[step] = keys;
}

}  // namespace hxlsp
