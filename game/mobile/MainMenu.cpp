#include "game/mobile/MainMenu.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"

using namespace rm;

RM_DESCRIBE(MainMenu, "MainMenu") {
    c.field("ismainmenu", &MainMenu::ismainmenu);
    c.field("firstlang", &MainMenu::firstlang);
    c.field("firstlangtexture", &MainMenu::firstlangtexture);
    c.field("secondlang", &MainMenu::secondlang);
    c.field("secondlangtexture", &MainMenu::secondlangtexture);
    c.field("newgamelevelname", &MainMenu::newgamelevelname);
    c.field("newgame", &MainMenu::newgame);
    c.field("options", &MainMenu::options);
    c.field("exit", &MainMenu::exit);
    c.field("Audio", &MainMenu::Audio);
    c.field("Audiob", &MainMenu::Audiob);
    c.field("volume", &MainMenu::volume);
    c.field("video", &MainMenu::video);
    c.field("Videob", &MainMenu::Videob);
    c.field("quality", &MainMenu::quality);
    c.field("back", &MainMenu::back);
    c.field("ravenmoor", &MainMenu::ravenmoor);
    c.field("saythanx", &MainMenu::saythanx);
    c.field("sub", &MainMenu::sub);
    c.field("mainmenu", &MainMenu::mainmenu);
    c.field("optons", &MainMenu::optons);
    c.field("Buttonz", &MainMenu::Buttonz);
    c.field("Buttonzs", &MainMenu::Buttonzs);
    c.field("Slider", &MainMenu::Slider);
    c.field("Textz", &MainMenu::Textz);
    c.method<&MainMenu::ChangeLanguage>("ChangeLanguage");
}

void MainMenu::start() {
    if (ismainmenu) mainmenu = true;
    else optons = true;
}

void MainMenu::ChangeLanguage(std::string lang) {
    struct Texts {
        const char *newgame, *options, *exit, *audio, *volume, *video, *quality, *back, *title, *saythanx, *sub;
    };
    static const Texts kEnglish{"New Game", "Options", "Exit",  "Audio", "Volume", "Video", "Quality", "Back",
                                "Ravenmoor", "Say thanx, click here", "SUBSCRIBE on youtube"};
    static const Texts kRussian{"Новая игра", "Опции", "Выход", "Аудио", "Громкость", "Видео", "Качество", "Назад",
                                "Равенмур", "Скажи спасибо, нажми сюда", "ПОДПИСАТЬСЯ на youtube"};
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
    auto f = [](int v) { return static_cast<float>(v); };

    gui.label({f((W - 300) / 2), 10, 300, 100}, ravenmoor, Textz);
    if (gui.button({1, f(H - 52), 270, 50}, saythanx, Buttonzs)) device.openURL(kMakerPage);
    if (gui.button({f(W - 271), f(H - 52), 270, 50}, sub, Buttonzs)) device.openURL(kChannelPage);
    if (gui.button({1, 1, 50, 50}, firstlangtexture)) ChangeLanguage(firstlang);
    if (gui.button({1, 51, 50, 50}, secondlangtexture)) ChangeLanguage(secondlang);

    if (mainmenu) {
        if (gui.button({f((W - 300) / 2), f((H - 50) / 2), 300, 50}, newgame, Buttonz)) device.requestLoad(newgamelevelname);
        if (gui.button({f((W - 300) / 2), f((H + 51) / 2), 300, 50}, options, Buttonz)) optons = true;
        if (gui.button({f((W - 300) / 2), f((H + 151) / 2), 300, 50}, exit, Buttonz)) device.quit();
    }
    if (optons) {
        mainmenu = false;
        if (gui.button({f((W - 200) / 2), f((H - 150) / 2), 200, 50}, Audio, Buttonz)) Audiob = true;
        if (gui.button({f((W - 200) / 2), f((H - 49) / 2), 200, 50}, video, Buttonz)) Videob = true;
        if (gui.button({f((W - 200) / 2), f(H - 51), 200, 50}, back, Buttonz)) {
            mainmenu = true;
            optons = false;
        }
    }
    if (Audiob) {
        optons = false;
        gui.label({f((W - 300) / 2), f((H - 200) / 2), 300, 100}, volume, Textz);
        gui.setSkin(Slider);
        auto& audio = world().system<AudioSystem>();
        float v = gui.horizontalSlider({f((W - 500) / 2), f(H / 2), 500, 100}, audio.masterVolume(), 0.0f, 1.0f);
        if (v != audio.masterVolume()) audio.setMasterVolume(v);
        if (gui.button({f((W - 200) / 2), f(H - 51), 200, 50}, back, Buttonz)) {
            Audiob = false;
            optons = true;
        }
    }
    if (Videob) {
        optons = false;
        gui.label({f((W - 300) / 2), f((H - 400) / 2), 300, 100}, quality, Textz);
        gui.beginArea({f((W - 200) / 2), f((H - 200) / 2), 200, 350});
        gui.beginVertical();
        const auto names = device.qualityNames();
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
