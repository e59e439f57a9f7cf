#include "client/interface/Panel.h"

#include "client/interface/Menu.h"
#include "client/interface/MenuHost.h"
#include "engine/core/Scene.h"

namespace qw {

void Panel::Cancel() {
  if (root) root->Destroy();
  root = nullptr;
  gameObject()->scene()->Destroy(gameObject());
}

void Panel::OnDestroy() {
  if (root) root->Destroy();
  root = nullptr;
}

void ModalWindow::BuildTemplate() {
  // Over everything, and everything below it out of reach.
  root->layer = ui::layers::Modal;
  root->modal = true;
  root->SetStretch();
  root->background = {0, 0, 0, 0.35f};
  auto* frame = root->Add<ui::Element>("Window");
  frame->anchorMin = frame->anchorMax = {0.5f, 0.5f};
  frame->sizeDelta = {560, 440};
  frame->background = {0.08f, 0.1f, 0.14f, 0.97f};
  windowTitle = frame->Add<ui::Label>("Title");
  windowTitle->SetFixed(14, 10, 480, 24);
  closeButton = frame->Add<ui::Button>("Close", "X", [this] { Cancel(); });
  closeButton->anchorMin = closeButton->anchorMax = {1, 0};
  closeButton->pivot = {1, 0};
  closeButton->anchoredPosition = {-8, 8};
  closeButton->sizeDelta = {28, 26};
  contentT = frame->Add<ui::Element>("Content");
  contentT->SetStretch(14);
  contentT->anchoredPosition = {14, 42};
  contentT->sizeDelta = {-28, -56};
}

void ModalWindow::SetTitle(const std::string& title) {
  if (windowTitle) windowTitle->SetText(title);
}

void ModalPanel::OnCreated() {
  // Part of a larger screen: it stays where it was made.
  if (!mTransform || mTransform->parent() || !host) return;
  ModalWindow* window = host->ShowPanel<ModalWindow>(owner.Get(), mTransform->name + "Window");
  modalWindow = window;
  // The panel goes with its window.
  gameObject()->transform()->SetParent(window->transform(), false);
  mTransform->SetStretch();
  window->contentT->AddChild(std::move(detached_));
}

void ModalPanel::Close() {
  if (ModalWindow* w = modalWindow.Get()) {
    w->Cancel();
    return;
  }
  if (mTransform && !detached_) mTransform->Destroy();
  mTransform = nullptr;
  gameObject()->scene()->Destroy(gameObject());
}

void ModalPanel::SetWindowTitle(const std::string& title) {
  if (ModalWindow* w = modalWindow.Get()) w->SetTitle(title);
}

void ModalPanel::OnDestroy() {
  // Its elements are the window's or the larger screen's, and go with
  // them; only a rectangle never placed is its own.
  mTransform = nullptr;
  detached_.reset();
}

}  // namespace qw
