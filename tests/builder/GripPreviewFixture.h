// The grip preview's scene in a client (headless or in a window): the
// shipped characters and a second fixture one, "Red Citizen" (the
// citizen in a red shirt), opened as the client's preview scene.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "builder/EquipablePoser.h"
#include "builder/PoserScene.h"
#include "client/ClientScenes.h"
#include "engine/core/Scenes.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "world/SceneManager.h"
#include "world/TemplateLibrary.h"

namespace qw::test {

struct GripPreviewFixture : InterfaceFixture {
  // Runs before Open starts the client, so that the preview scene can be loaded by its index.
  GripPreviewFixture() { builder::InstallGripPreview(); }
  ~GripPreviewFixture() {
    // The client goes first, while the scene makers still exist. The list is global and is emptied
    // so that later tests don't find the preview in it.
    app.reset();
    ClientSceneMakers().clear();
  }

  void Open(std::unique_ptr<engine::Window> window = nullptr) {
    std::ifstream in(std::filesystem::path(QW_RUNTIME_DIR) / "Prefab" / "People" / "Citizen.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string red = text.str();
    // Nine characters are the name with its quotes. If the file could not be read, find gives npos
    // and replace throws std::out_of_range.
    red.replace(red.find("\"Citizen\""), 9, "\"Red Citizen\"");
    // Ends because the new colour does not contain the old one.
    for (size_t at; (at = red.find("#3060c0")) != std::string::npos;) red.replace(at, 7, "#c03030");
    TemplateLibrary::Shipped().Add("People\\RedCitizen", Template::ParseText(red, "Red Citizen"));
    manager = &Start(std::move(window));
    Frames(2);
    SceneManager::SceneLoader()(builder::kGripPreviewScene);
    Frames(2);
    // An ASSERT leaves Open, not the test that called it.
    ASSERT_NE(app->otherScene(), nullptr);
    ASSERT_EQ(poser().poserAnimators.size(), 2u);
  }
  // Usable after Open, while the preview is the active scene.
  builder::EquipablePoser& poser() const {
    return *engine::Scenes::Active()
                ->Find("Equipable Poser")
                ->GetComponent<builder::EquipablePoser>();
  }
  builder::PoserView& view() const { return *static_cast<builder::PoserView*>(app->otherScene()); }
  // An index out of range throws from at().
  engine::Animator& character(int i) const {
    return *poser().poserAnimators.at(static_cast<size_t>(i)).Get();
  }
  int Grip(int i) const {
    return character(i).FindParameter("grip", engine::AnimatorParameterType::Int)->intValue;
  }
  bool Switched(int i) const {
    return character(i)
        .FindParameter("startSwitch", engine::AnimatorParameterType::Trigger)
        ->boolValue;
  }
  // Tests clear the trigger before a step, so that Switched tells what that step alone fired.
  void ResetSwitch(int i) {
    character(i).FindParameter("startSwitch", engine::AnimatorParameterType::Trigger)->boolValue =
        false;
  }
};

}  // namespace qw::test
