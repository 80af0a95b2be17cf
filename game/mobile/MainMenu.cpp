/*
 * Draws the whole menu afresh in each onGUI() call and acts on a press where the button is drawn.
 * The flags mainmenu, optons, Audiob and Videob say which page is open: start() raises the first,
 * and the buttons move between them. The page blocks run in a fixed order, main, options, audio,
 * video, and a page further in clears the flag of the page that opened it. Captions are plain
 * fields that ChangeLanguage() overwrites.
 */
#include "game/mobile/MainMenu.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"

using namespace rm;

RM_DESCRIBE(MainMenu, "MainMenu") {
    c.about("The main menu: new game, options with volume and quality pages, two link buttons and two language flags.");
    c.field("ismainmenu", &MainMenu::ismainmenu).means("opens on the main page; false opens on the options page");
    c.field("firstlang", &MainMenu::firstlang).means("language of the first flag button: \"eng\" or \"rus\"");
    c.field("firstlangtexture", &MainMenu::firstlangtexture).means("picture of the first flag button, top left");
    c.field("secondlang", &MainMenu::secondlang).means("language of the second flag button: \"eng\" or \"rus\"");
    c.field("secondlangtexture", &MainMenu::secondlangtexture).means("picture of the second flag button, under the first");
    c.field("newgamelevelname", &MainMenu::newgamelevelname).means("the scene \"New Game\" loads");
    c.field("newgame", &MainMenu::newgame).means("caption of the new-game button; a language change rewrites it");
    c.field("options", &MainMenu::options).means("caption of the options button; a language change rewrites it");
    c.field("exit", &MainMenu::exit).means("caption of the quit button; a language change rewrites it");
    c.field("Audio", &MainMenu::Audio).means("caption of the audio page button; a language change rewrites it");
    c.field("Audiob", &MainMenu::Audiob).means("the audio page is open");
    c.field("volume", &MainMenu::volume).means("label over the volume slider; a language change rewrites it");
    c.field("video", &MainMenu::video).means("caption of the video page button; a language change rewrites it");
    c.field("Videob", &MainMenu::Videob).means("the video page is open");
    c.field("quality", &MainMenu::quality).means("label over the quality buttons; a language change rewrites it");
    c.field("back", &MainMenu::back).means("caption of every back button; a language change rewrites it");
    c.field("ravenmoor", &MainMenu::ravenmoor).means("the title at the top; a language change rewrites it");
    c.field("saythanx", &MainMenu::saythanx).means("caption of the bottom-left button to the maker's web page; a language change rewrites it");
    c.field("sub", &MainMenu::sub).means("caption of the bottom-right button to the video channel; a language change rewrites it");
    c.field("mainmenu", &MainMenu::mainmenu).means("the main page is open");
    c.field("optons", &MainMenu::optons).means("the options page is open");
    c.field("Buttonz", &MainMenu::Buttonz).means("style of the menu buttons");
    c.field("Buttonzs", &MainMenu::Buttonzs).means("style of the two link buttons");
    c.field("Slider", &MainMenu::Slider).means("skin of the volume slider");
    c.field("Textz", &MainMenu::Textz).means("style of the title and the page labels");
    c.method<&MainMenu::ChangeLanguage>("ChangeLanguage");
}

void MainMenu::start() {
    // Both page flags default to false; without this step a menu with default flags would show
    // only the title, the link buttons and the language flags.
    if (ismainmenu) mainmenu = true;
    else optons = true;
}

void MainMenu::ChangeLanguage(std::string lang) {
    // The two tables below fill these members by position, so a new caption needs the same place
    // in the struct and in both tables, plus an assignment at the end of the method.
    struct Texts {
        const char *newgame, *options, *exit, *audio, *volume, *video, *quality, *back, *title, *saythanx, *sub;
    };
    static const Texts kEnglish{"New Game", "Options", "Exit",  "Audio", "Volume", "Video", "Quality", "Back",
                                "Ravenmoor", "Say thanx, click here", "SUBSCRIBE on youtube"};
    static const Texts kRussian{"Новая игра", "Опции", "Выход", "Аудио", "Громкость", "Видео", "Качество", "Назад",
                                "Равенмур", "Скажи спасибо, нажми сюда", "ПОДПИСАТЬСЯ на youtube"};
    // The match is exact, case included: "ENG" gives null and the current texts stay.
    const Texts* t = lang == "eng" ? &kEnglish : lang == "rus" ? &kRussian : nullptr;
    if (!t) return;
    newgame = t->newgame;
    options = t->options;
    exit = t->exit;
    Audio = t->audio;
    volume = t->volume;
    video = t->video;
    quality = t->quality;
    back = t->back;
    ravenmoor = t->title;
    saythanx = t->saythanx;
    sub = t->sub;
}

void MainMenu::onGUI() {
    auto& gui = world().system<Gui>();
    Device& device = world().system<Device>();
    const int W = gui.screenWidth(), H = gui.screenHeight();
    // Positions are worked out in whole pixels and converted last, so halves are dropped: with W =
    // 1281, (W - 300) / 2 is 490.
    auto f = [](int v) { return static_cast<float>(v); };

    gui.label({f((W - 300) / 2), 10, 300, 100}, ravenmoor, Textz);
    // H - 52 leaves 2 pixels under a button 50 high; in the next line W - 271 leaves 1 pixel to
    // the right of one 270 wide.
    if (gui.button({1, f(H - 52), 270, 50}, saythanx, Buttonzs)) device.openURL(kMakerPage);
    if (gui.button({f(W - 271), f(H - 52), 270, 50}, sub, Buttonzs)) device.openURL(kChannelPage);
    // Handled before the pages, so a press rewrites the captions in time for the page buttons
    // below; the title and link captions above follow in the next call.
    if (gui.button({1, 1, 50, 50}, firstlangtexture)) ChangeLanguage(firstlang);
    if (gui.button({1, 51, 50, 50}, secondlangtexture)) ChangeLanguage(secondlang);

    if (mainmenu) {
        // The three buttons stack downward from the middle without gaps: with H = 600 their tops
        // lie at 275, 325 and 375.
        if (gui.button({f((W - 300) / 2), f((H - 50) / 2), 300, 50}, newgame, Buttonz)) device.requestLoad(newgamelevelname);
        if (gui.button({f((W - 300) / 2), f((H + 51) / 2), 300, 50}, options, Buttonz)) optons = true;
        if (gui.button({f((W - 300) / 2), f((H + 151) / 2), 300, 50}, exit, Buttonz)) device.quit();
    }
    if (optons) {
        // Cleared here rather than at the button, so whatever raises optons also closes the main
        // page. In the pass of the press both pages are drawn; from the next call only this one
        // is.
        mainmenu = false;
        if (gui.button({f((W - 200) / 2), f((H - 150) / 2), 200, 50}, Audio, Buttonz)) Audiob = true;
        if (gui.button({f((W - 200) / 2), f((H - 49) / 2), 200, 50}, video, Buttonz)) Videob = true;
        if (gui.button({f((W - 200) / 2), f(H - 51), 200, 50}, back, Buttonz)) {
            // The main page's block has already been passed in this call, so the page comes back
            // in the next one.
            mainmenu = true;
            optons = false;
        }
    }
    if (Audiob) {
        optons = false;
        gui.label({f((W - 300) / 2), f((H - 200) / 2), 300, 100}, volume, Textz);
        // The slider call takes no style, so its look comes from the GUI's current skin, which
        // must be set before it.
        gui.setSkin(Slider);
        auto& audio = world().system<AudioSystem>();
        float v = gui.horizontalSlider({f((W - 500) / 2), f(H / 2), 500, 100}, audio.masterVolume(), 0.0f, 1.0f);
        // The slider starts from the live master volume, not from a copy kept by the menu, and the
        // setter is called only when the returned value differs.
        if (v != audio.masterVolume()) audio.setMasterVolume(v);
        if (gui.button({f((W - 200) / 2), f(H - 51), 200, 50}, back, Buttonz)) {
            Audiob = false;
            // Back leads one page up, to the options and not to the main page.
            optons = true;
        }
    }
    if (Videob) {
        optons = false;
        gui.label({f((W - 300) / 2), f((H - 400) / 2), 300, 100}, quality, Textz);
        // Layout buttons find their own places inside this area, so the number of quality levels
        // need not be known here. The vertical group and the area must be closed in reverse order,
        // before the back button, which uses screen coordinates.
        gui.beginArea({f((W - 200) / 2), f((H - 200) / 2), 200, 350});
        gui.beginVertical();
        const auto names = device.qualityNames();
        // The position in the device's list doubles as the level number: pressing the third name
        // sets level 2.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (gui.layoutButton(names[i], Buttonz, {0, 50})) device.setQualityLevel(static_cast<int>(i), true);
        gui.endVertical();
        gui.endArea();
        if (gui.button({f((W - 200) / 2), f(H - 51), 200, 50}, back, Buttonz)) {
            Videob = false;
            optons = true;
        }
    }
}
