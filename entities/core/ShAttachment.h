// Attachments: items fitted to the held equipable, one per type (muzzle,
// sight, underbarrel). Each adds fractions to the equipable's accuracy,
// recoil and recovery sums and fits only the grips it lists. The player
// model fits them (SetAttachment) and reads their type and buffs.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "entities/core/ShItem.h"
#include "foundation/ConstantSets.h"
#include "foundation/Enums.h"

namespace qw {

class ClAttachment;

class ShAttachment : public ShItem {
 public:
  ClAttachment* clAttachment = nullptr;
  // template: path of the muzzle's effect point, the sight's aiming camera
  // point, the underbarrel's switched part; kept only on a client's held copy
  std::string special;
  engine::Transform* specialT = nullptr;
  std::vector<Grip> usableGrips;  // template setting
  // Template settings: fractions added to the equipable's sums (0.25 = +25 %).
  float accuracyBuff = 0, recoilBuff = 0, recoveryBuff = 0;

  template <class V>
  void VisitFields(V& v) {
    ShItem::VisitFields(v);
    v("specialT", special);
    v("usableGrips", usableGrips);
    v("accuracyBuff", accuracyBuff);
    v("recoilBuff", recoilBuff);
    v("recoveryBuff", recoveryBuff);
  }

  bool FitsGrip(Grip grip) const;
  void DestroySpecialT();

  // Slot introduced here.
  virtual int AttachmentType() const { return AttachmentType::Muzzle; }

  void Initialize() override;
  void DestroyExtras() override;
  std::string GetTooltip() const override;

 protected:
  // Finds specialT by its template path.
  void Awake() override;
};

class ShMuzzle : public ShAttachment {
 public:
  // template setting: replaces the tool's own use effect
  FireEffect fireEffect = FireEffect::None;

  template <class V>
  void VisitFields(V& v) {
    ShAttachment::VisitFields(v);
    v("fireEffect", fireEffect);
  }
  int AttachmentType() const override { return AttachmentType::Muzzle; }
};

class ShSight : public ShAttachment {
 public:
  float zoom = 1;  // template setting: zoom factor while aiming, with a specialT

  template <class V>
  void VisitFields(V& v) {
    ShAttachment::VisitFields(v);
    v("zoom", zoom);
  }
  int AttachmentType() const override { return AttachmentType::Sight; }
};

class ShUnderbarrel : public ShAttachment {
 public:
  // Template: path of the object whose line is the laser sight's beam.
  std::string laser;
  // The laser sight's line (client presentation); null without one.
  engine::Component* laserRenderer = nullptr;
  bool setting = false;  // the on/off switch

  template <class V>
  void VisitFields(V& v) {
    ShAttachment::VisitFields(v);
    v("laserRenderer", laser);
  }
  void Awake() override;

  bool Setting() const { return setting; }
  // Stores the switch, shows or hides the special part on a client, and
  // has the holder's equipable recompute its factors.
  void SetSetting(bool on);
  void ToggleSetting() { SetSetting(!setting); }
  // The underbarrel key on the local client: fires carried weapons, else
  // asks the server to toggle the switch.
  void Underbarrel();
  // The local client's Underbarrel request: the server toggles the switch
  // and tells the local clients. Also sent again when an empty clip
  // refuses a shot.
  void SendSwitch();

  int AttachmentType() const override { return AttachmentType::Underbarrel; }
  bool UseClips() const override { return true; }
  void ResetAmmo() override;
  // A freshly fitted underbarrel starts switched on.
  void InitializeOnPlayer(ShPlayer* player) override;

 protected:
  // The click, and the switch asked for again.
  void EmptyClipUsed() override;
};

}  // namespace qw
