// The main menu: page geometry, page switches within one pass, both languages, the volume slider,
// the quality buttons, the links, "New Game" and "Exit".
#include "engine/audio/AudioSystem.h"
#include "engine/device/Device.h"
#include "engine/gui/Gui.h"
#include "game/mobile/MainMenu.h"
#include "tests/game/mobile/ButtonScene.h"

using namespace rm;
using namespace buttontest;

namespace {

struct Menu {
    World world;
    // The script is shared with the world's input, so events can still be added after
    // construction, between steps.
    std::shared_ptr<TouchScript> touches = std::make_shared<TouchScript>();
    Device& device = world.system<Device>();
    MainMenu* menu = nullptr;
    Texture eng, rus;
    LogCapture quiet;

    // The screen size, the page flag, the level name and the textures are set before the one step
    // at the end, because that step already starts the menu and draws it. A test therefore finds a
    // filled draw list as soon as the constructor returns.
    explicit Menu(int w = 1280, int h = 720, bool mainPage = true) {
        device.setScreenSize(w, h);
        world.input().setSource(touches);
        eng.name = "flagEng";
        rus.name = "flagRus";
        menu = world.createObject("Menu").addComponent<MainMenu>();
        menu->ismainmenu = mainPage;
        menu->newgamelevelname = "arena";
        menu->firstlangtexture = &eng;
        menu->secondlangtexture = &rus;
        world.step();
    }
    // A finger taps a point given in GUI pixels (origin top left): down in one frame, up in the next.
    void tap(Vec2 gui) {
        // GUI points count y from the top and touches count it from the bottom: on a 720 high
        // screen the GUI point (640, 410) is touched at (640, 310).
        Vec2 p = world.system<Gui>().toScreen(gui);
        touches->at(frame(), [=](Input& in) { in.touchDown(0, p); });
        touches->at(frame() + 1, [=](Input& in) { in.touchUp(0); });
        // The click falls in the second frame, so the draw list left behind is the one of the
        // click's own pass. It can still hold items of the page being left, which is why tests
        // step once more before they check what is gone.
        world.run(2);
    }
    void tapMiddleOf(const std::string& text) {
        // The text is looked up in the list of the last pass, so its page has to be drawn already.
        // If it is absent, the ASSERT leaves this helper without tapping and the test goes on.
        const GuiDrawItem* it = item(text);
        ASSERT_NE(it, nullptr) << "no \"" << text << "\" drawn";
        tap({it->rect.x + it->rect.width / 2, it->rect.y + it->rect.height / 2});
    }
    std::uint64_t frame() const { return world.time().frameCount; }
    const GuiDrawList& list() { return world.system<Gui>().drawList(); }
    const GuiDrawItem* item(const std::string& text) {
        // The first match wins, and the pointer refers into the current draw list, so look the
        // item up again after a step.
        for (const auto& it : list())
            if (it.text == text) return &it;
        return nullptr;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        // Items without text, such as the flags and the slider, are left out here and have to be
        // found by index or by kind.
        for (const auto& it : list())
            if (!it.text.empty()) out.push_back(it.text);
        return out;
    }
};

using Texts = std::vector<std::string>;

TEST(MainMenu, TheMainPageOnA1280By720Screen) {
    Menu m;
    struct Want {
        GuiItemKind kind;
        Rect rect;
        std::string text;
    };
    // The entries stand in drawing order, since the loop compares by index. Centred items start at
    // (1280 - 300) / 2 = 490, and the right-hand link at 1280 - 270 - 1 = 1009.
    std::vector<Want> want = {
        {GuiItemKind::Label, {490, 10, 300, 100}, "Ravenmoor"},
        {GuiItemKind::Button, {1, 668, 270, 50}, "Say thanx, click here"},
        {GuiItemKind::Button, {1009, 668, 270, 50}, "SUBSCRIBE"},
        {GuiItemKind::Button, {1, 1, 50, 50}, ""},
        {GuiItemKind::Button, {1, 51, 50, 50}, ""},
        {GuiItemKind::Button, {490, 335, 300, 50}, "New Game"},
        {GuiItemKind::Button, {490, 385, 300, 50}, "Options"},
        {GuiItemKind::Button, {490, 435, 300, 50}, "Exit"},
    };
    // This has to be an ASSERT: the loop below indexes the draw list by the size of the expected
    // one.
    ASSERT_EQ(m.list().size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(m.list()[i].kind, want[i].kind) << i;
        EXPECT_EQ(m.list()[i].rect, want[i].rect) << i;
        EXPECT_EQ(m.list()[i].text, want[i].text) << i;
    }
    EXPECT_EQ(m.list()[3].texture, &m.eng);
    EXPECT_EQ(m.list()[4].texture, &m.rus);
    EXPECT_TRUE(m.menu->mainmenu);
    EXPECT_FALSE(m.menu->optons);

    // Odd sizes pin down the whole-pixel arithmetic. Half of 1281 would put the title at 490.5,
    // but it stays at 490. "New Game" stays at y 335 while "Options" moves from 385 to 386, which
    // leaves one pixel between the two rows.
    Menu odd(1281, 721);
    EXPECT_EQ(odd.item("Ravenmoor")->rect.x, 490);
    EXPECT_EQ(odd.item("New Game")->rect, (Rect{490, 335, 300, 50}));
    EXPECT_EQ(odd.item("Options")->rect.y, 386);
}

TEST(MainMenu, OptionsOpensInTheSamePassAndTheMainPageIsGoneFromTheNext) {
    Menu m;
    m.touches->at(m.frame(), [](Input& in) { in.touchDown(0, {640, 720 - 410}); });
    m.touches->at(m.frame() + 1, [](Input& in) { in.touchUp(0); });
    m.world.step();
    m.world.step();  // the release: "Options" clicked
    // The main page had been drawn when the click switched pages, so this one pass holds the items
    // of both; the next pass shows the options alone.
    EXPECT_EQ(m.texts(), (Texts{"Ravenmoor", "Say thanx, click here", "SUBSCRIBE", "New Game", "Options", "Exit", "Audio", "Video", "Back"}));
    EXPECT_TRUE(m.item("Options")->clicked);
    EXPECT_EQ(m.item("Audio")->rect, (Rect{540, 285, 200, 50}));
    EXPECT_EQ(m.item("Video")->rect, (Rect{540, 335, 200, 50}));
    EXPECT_EQ(m.item("Back")->rect, (Rect{540, 669, 200, 50}));
    m.world.step();
    EXPECT_EQ(m.texts(), (Texts{"Ravenmoor", "Say thanx, click here", "SUBSCRIBE", "Audio", "Video", "Back"}));
    EXPECT_FALSE(m.menu->mainmenu);

    m.tapMiddleOf("Back");
    // The pass in which "Back" was clicked still drew the options, so "Audio" is missing only from
    // the pass after it.
    m.world.step();
    EXPECT_NE(m.item("New Game"), nullptr);
    EXPECT_EQ(m.item("Audio"), nullptr);
}

TEST(MainMenu, TheFlagsSwitchEveryTextBothWaysAndAnUnknownCodeChangesNothing) {
    auto fields = [](const MainMenu& mm) {
        return Texts{mm.newgame, mm.options, mm.exit, mm.Audio, mm.volume, mm.video, mm.quality, mm.back, mm.ravenmoor, mm.saythanx, mm.sub};
    };
    const Texts created{"New Game", "Options", "Exit", "Audio", "Volume", "Video", "Quality", "Back", "Ravenmoor", "Say thanx, click here", "SUBSCRIBE"};
    // The English set differs from the created texts in the last entry, so choosing the first flag
    // does not simply restore the initial state.
    const Texts english{"New Game", "Options", "Exit", "Audio", "Volume", "Video", "Quality", "Back", "Ravenmoor", "Say thanx, click here", "SUBSCRIBE on youtube"};
    const Texts russian{"Новая игра", "Опции", "Выход", "Аудио", "Громкость", "Видео", "Качество", "Назад", "Равенмур", "Скажи спасибо, нажми сюда", "ПОДПИСАТЬСЯ на youtube"};
    Menu m;
    EXPECT_EQ(fields(*m.menu), created);
    // The flags have no text to search for, so they are tapped by position: this point is in the
    // button that spans y 51 to 101.
    m.tap({25, 76});  // the second flag
    EXPECT_EQ(fields(*m.menu), russian);
    // The click changes the strings at once, but the titles are checked only in a fresh pass drawn
    // wholly with the new ones.
    m.world.step();
    EXPECT_EQ(m.texts(), (Texts{"Равенмур", "Скажи спасибо, нажми сюда", "ПОДПИСАТЬСЯ на youtube", "Новая игра", "Опции", "Выход"}));
    m.menu->ChangeLanguage("de");
    m.menu->ChangeLanguage("");
    m.menu->ChangeLanguage("RUS");
    EXPECT_EQ(fields(*m.menu), russian);
    m.tap({25, 25});  // the first flag
    EXPECT_EQ(fields(*m.menu), english);
    m.menu->ChangeLanguage("rus");
    EXPECT_EQ(fields(*m.menu), russian);
    m.menu->ChangeLanguage("eng");
    EXPECT_EQ(fields(*m.menu), english);
}

TEST(MainMenu, TheVolumeSliderSetsTheMasterVolumeAndBackKeepsIt) {
    Menu m;
    // No extra step is needed between these taps, because "Audio" is drawn in the same pass that
    // handles the click on "Options".
    m.tapMiddleOf("Options");
    m.tapMiddleOf("Audio");
    m.world.step();
    EXPECT_EQ(m.texts(), (Texts{"Ravenmoor", "Say thanx, click here", "SUBSCRIBE", "Volume", "Back"}));
    EXPECT_EQ(m.item("Volume")->rect, (Rect{490, 260, 300, 100}));
    const GuiDrawItem* slider = nullptr;
    for (const auto& it : m.list())
        if (it.kind == GuiItemKind::Slider) slider = &it;
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->rect, (Rect{390, 360, 500, 100}));
    EXPECT_EQ(slider->value, 1.0f);

    // Press at the middle, drag to a fifth of the way, let go.
    Gui& gui = m.world.system<Gui>();
    // The slider covers x 390 to 890. The press at 640 gives (640 - 390) / 500 = 0.5 and the drag
    // to 490 gives 100 / 500 = 0.2. The conversion to screen points runs when the event is fed,
    // through a reference to the Gui of the same world.
    m.touches->at(m.frame(), [&](Input& in) { in.touchDown(0, gui.toScreen({640, 410})); });
    m.touches->at(m.frame() + 1, [&](Input& in) { in.touchMove(0, gui.toScreen({490, 410})); });
    m.touches->at(m.frame() + 2, [&](Input& in) { in.touchUp(0); });
    m.world.step();
    // After the first step only the press has arrived, so the volume follows the finger at once
    // and does not wait for the release.
    EXPECT_FLOAT_EQ(m.world.system<AudioSystem>().masterVolume(), 0.5f);
    m.world.run(2);
    EXPECT_FLOAT_EQ(m.world.system<AudioSystem>().masterVolume(), 0.2f);

    m.tapMiddleOf("Back");
    m.world.step();
    EXPECT_NE(m.item("Audio"), nullptr);
    // "Back" goes up one level, to the options page and not to the main page, and the volume stays
    // at 0.2.
    EXPECT_TRUE(m.menu->optons);
    EXPECT_FALSE(m.menu->Audiob);
    EXPECT_FLOAT_EQ(m.world.system<AudioSystem>().masterVolume(), 0.2f);
}

TEST(MainMenu, TheVideoPageListsTheQualityLevelsAndSetsTheOnePressed) {
    Menu m;
    // The names are set after the menu has started, so the page has to ask the device for them
    // when it draws. Rows are 50 pixels apart from y 260, which puts "Good", index 2, at 260 + 2 *
    // 50 = 360.
    m.device.setQualityNames({"Fastest", "Simple", "Good"});
    m.tapMiddleOf("Options");
    m.tapMiddleOf("Video");
    m.world.step();
    EXPECT_EQ(m.texts(), (Texts{"Ravenmoor", "Say thanx, click here", "SUBSCRIBE", "Quality", "Fastest", "Simple", "Good", "Back"}));
    EXPECT_EQ(m.item("Quality")->rect, (Rect{490, 160, 300, 100}));
    EXPECT_EQ(m.item("Fastest")->rect, (Rect{540, 260, 200, 50}));
    EXPECT_EQ(m.item("Good")->rect, (Rect{540, 360, 200, 50}));
    m.tapMiddleOf("Simple");
    EXPECT_EQ(m.device.qualityLevel(), 1);
    ASSERT_FALSE(m.device.qualityChanges().empty());
    EXPECT_TRUE(m.device.qualityChanges().back().expensive);
    m.tapMiddleOf("Back");
    // The flags are checked without another step, since the pass that handles the click already
    // changes them.
    EXPECT_TRUE(m.menu->optons);
    EXPECT_FALSE(m.menu->Videob);
}

TEST(MainMenu, OpenedOnTheOptionsPageItsBackShowsTheMainPage) {
    // The page flag is false before the first step, so the menu starts on its options page, and
    // "Back" must lead to a main page that has not been shown yet.
    Menu m(1280, 720, false);
    EXPECT_TRUE(m.menu->optons);
    EXPECT_FALSE(m.menu->mainmenu);
    EXPECT_EQ(m.item("New Game"), nullptr);
    m.tapMiddleOf("Back");
    m.world.step();
    EXPECT_NE(m.item("New Game"), nullptr);
    EXPECT_EQ(m.item("Audio"), nullptr);
}

TEST(MainMenu, NewGameAsksForTheLevelByNameAndTheLinksAndExitGoToTheDevice) {
    Menu m;
    // The device accepts only scenes in its table, so "arena" must be listed for the load request
    // to be recorded.
    m.device.setSceneTable({"mainmenu", "arena"});
    m.tapMiddleOf("Say thanx, click here");
    m.tapMiddleOf("SUBSCRIBE");
    EXPECT_EQ(m.device.openedLinks(), (Texts{MainMenu::kMakerPage, MainMenu::kChannelPage}));
    // A reverse search from position 0 can match only at the very start, so this is a prefix test.
    for (const auto& l : m.device.openedLinks()) EXPECT_EQ(l.rfind("https://", 0), 0u) << l;
    m.tapMiddleOf("New Game");
    ASSERT_EQ(m.device.sceneRequests().size(), 1u);
    EXPECT_EQ(m.device.sceneRequests()[0].kind, Device::SceneRequest::Load);
    EXPECT_EQ(m.device.sceneRequests()[0].name, "arena");
    EXPECT_FALSE(m.world.quitRequested());
    m.tapMiddleOf("Exit");
    EXPECT_TRUE(m.world.quitRequested());

    // A level that is not in the table is refused by the device, never looked for as a file.
    Menu lost;
    lost.device.setSceneTable({"mainmenu"});
    lost.menu->newgamelevelname = "../../etc/passwd";
    lost.tapMiddleOf("New Game");
    EXPECT_TRUE(lost.device.sceneRequests().empty());
    EXPECT_TRUE(lost.quiet.contains("is not in the scene table"));
}

}  // namespace
