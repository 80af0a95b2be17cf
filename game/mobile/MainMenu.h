#pragma once
// The main menu, drawn in the GUI pass: the title, "New Game", "Options" and "Exit"; an options
// page leading to an audio page (the master volume) and a video page (the quality levels); two
// link buttons in the bottom corners and two flag buttons at the top left that switch every text
// between English and Russian. A page opened by a button is drawn in the same pass.
#include "engine/core/Component.h"

#include <string>

namespace rm {
class GUISkin;
class GUIStyle;
class Texture;
}  // namespace rm

class MainMenu : public rm::Component {
    RM_COMPONENT_CLASS(MainMenu)

    // Where the two link buttons lead: the maker's web page and the subscription page of the
    // maker's video channel.
    static constexpr const char* kMakerPage = "https://ravenmoor.games/";
    static constexpr const char* kChannelPage = "https://www.youtube.com/@ravenmoorgames?sub_confirmation=1";

    bool ismainmenu = true;
    std::string firstlang = "eng";
    const rm::Texture* firstlangtexture = nullptr;
    std::string secondlang = "rus";
    const rm::Texture* secondlangtexture = nullptr;
    std::string newgamelevelname;
    std::string newgame = "New Game";
    std::string options = "Options";
    std::string exit = "Exit";
    std::string Audio = "Audio";
    bool Audiob = false;
    std::string volume = "Volume";
    std::string video = "Video";
    bool Videob = false;
    std::string quality = "Quality";
    std::string back = "Back";
    std::string ravenmoor = "Ravenmoor";
    std::string saythanx = "Say thanx, click here";
    std::string sub = "SUBSCRIBE";
    bool mainmenu = false;
    bool optons = false;
    const rm::GUIStyle* Buttonz = nullptr;
    const rm::GUIStyle* Buttonzs = nullptr;
    const rm::GUISkin* Slider = nullptr;
    const rm::GUIStyle* Textz = nullptr;

    void start() override;
    void onGUI() override;

    // "eng" or "rus"; any other code changes nothing.
    void ChangeLanguage(std::string lang);
};
