// SvPlayer: the account record filled from the live player and stored,
// the restore of a loaded record into a freshly spawned player (with its
// apartments, their furniture and parked transports, or their refund on
// another map), the phone data and the join log.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShItem.h"
#include "entities/core/ShPlayer.h"
#include "entities/mapobjects/Door.h"
#include "entities/transports/ShTransport.h"
#include "entities/transports/SvTransport.h"
#include "foundation/MyConverter.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientPlayer.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "world/ApartmentPlace.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

namespace {

float GameTime() { return static_cast<float>(engine::Time::Get().time()); }

// Appends the bytes of one integer. The item, count and attachment payloads are plain runs of
// these, so the order of the calls is the format.
void PutInt(std::vector<std::uint8_t>& out, std::int32_t v) {
  const auto b = MyConverter::GetBytes(v);
  out.insert(out.end(), b.begin(), b.end());
}

// A JSON text that parses to the expected kind, else none.
std::optional<engine::Json> ParseAs(const std::string& text, bool array) {
  // The last argument of parse turns exceptions off, so broken text comes back as a discarded
  // value. The kind is checked too: "{}" gives none when an array is expected. Callers keep their
  // present value on none.
  if (text.empty()) return std::nullopt;
  engine::Json j = engine::Json::parse(text, nullptr, false);
  if (j.is_discarded() || (array ? !j.is_array() : !j.is_object())) return std::nullopt;
  return j;
}

// Item template index to count.
std::map<std::int32_t, std::int32_t> Counts(const ShEntity& e) {
  std::map<std::int32_t, std::int32_t> out;
  for (const auto& [index, item] : e.myItems) out[index] = item.count;
  return out;
}

// Writes straight into the inventory map, so no transfer is announced. Entries with a count of
// zero or less, or whose item template is gone, are skipped: from {5: 2, 9: 0} only item 5 is
// placed.
void RestoreInventory(ShEntity& e, const std::map<std::int32_t, std::int32_t>& saved,
                      SceneManager& scene) {
  for (const auto& [itemIndex, count] : saved)
    if (auto* item = count > 0 ? scene.GetEntity<ShItem>(itemIndex) : nullptr)
      e.myItems[itemIndex] = InventoryItem(engine::Handle<ShItem>(item), count, 0);
}

}  // namespace

// Gives one entry for each attachment type, in type order, so the length is fixed and the position
// tells the type. An empty slot is written as the index of its null attachment, or 0 if there is
// none. Save and ApplySecondFrame share this layout.
std::vector<std::int32_t> FittedAttachments(const ShPlayer& player) {
  std::vector<std::int32_t> out;
  const ShManager* shared = ShManager::Current();
  for (int type = 0; type < AttachmentType::Count; ++type) {
    if (const ShAttachment* a = player.GetAttachment(type)) {
      out.push_back(a->index);
      continue;
    }
    const auto& empty = shared ? shared->nullAttachment[static_cast<std::size_t>(type)] : nullptr;
    out.push_back(empty ? Util::GetPrefabIndex(empty->name()) : 0);
  }
  return out;
}

// Copies the live player into PlayerData and hands it to the database. True means the record was
// passed on; each refusal returns false and leaves the stored one as it was.
bool SvPlayer::Save() {
  SvManager* manager = Manager();
  User& record = PlayerData;
  // The flag is set by RecordPlayer at the end of a restore. Without this check, a player who
  // leaves halfway through would have a half-filled character written over the full one.
  if (!restoreComplete) {
    Log::Warn("[SVR] {} was not restored completely; the stored character is kept",
              player->username);
    return false;
  }
  // Raised before the fields are collected, so what a handler changes on the player or in
  // CustomData goes into this very record.
  GameEvents::Raise(GameSourceEvent::PlayerSave, player);
  if (manager && manager->unreadableAccounts.contains(player->username)) {
    // Its stored record could not be read: writing this one would replace it.
    Log::Error("[DB] The stored account {} could not be read; it is not overwritten",
               player->username);
    return false;
  }
  record.ID = player->username;
  record.IP = AddressText();
  // The digest is made once, from the value given at registration (made
  // off the frame before the registration went to the rules); a later login
  // never replaces the stored password.
  if (record.PasswordHash.empty()) record.SetPassword(passwordHash);
  record.LastUpdated = Util::CurrentTime();
  Character& c = record.Character;
  // The record gets an object of its own, so later changes to the live data do not reach it until
  // the next save.
  c.CustomData = std::make_shared<qw::CustomData>(CustomData);

  // Inside an apartment the pose is outside its entrance, in the exterior.
  const auto* inside = dynamic_cast<const ApartmentPlace*>(player->GetPlace());
  // The test is on the place, not on ownership, so a visitor is also saved at the entrance. Copies
  // are removed when their owner leaves, and the index of one would mean nothing at the next
  // login.
  const auto* entrance = inside ? dynamic_cast<ShDoor*>(inside->GetEntranceDoor()) : nullptr;
  if (entrance) {
    c.Position = entrance->SpawnPoint()->position();
    c.Rotation = entrance->SpawnPoint()->rotation();
    c.PlaceIndex = 0;
  } else {
    c.Position = player->GetPosition();
    c.Rotation = player->GetRotation();
    c.PlaceIndex = player->GetPlaceIndex();
  }

  c.Job.JobIndex = static_cast<std::uint8_t>(JobIndex());
  c.Job.Rank = player->rank;
  c.Job.Experience = player->experience;
  // Saved as time left, not as a clock reading: exit at 500 and now 380 gives 120. Once the exit
  // time has passed the result is 0, and ApplySecondFrame then starts no timer.
  c.JailTime = std::max(0.0f, jailExitTime - GameTime());

  c.Items.clear();
  for (const auto& [index, item] : player->myItems) c.Items[index] = item.count;

  c.Bindings.clear();
  for (const Binding& b : player->bindings) c.Bindings.emplace_back(b);
  ShMountable* held = player->HeldItem();
  // Zero stands for an empty hand.
  c.EquipableIndex = held ? held->index : 0;
  c.Attachments = FittedAttachments(*player);
  // One entry for each slot in slot order, which ApplySecondFrame relies on when it reads the
  // outfit of an offence by position and ApplyPlayerData when it dresses the player.
  c.Wearables.clear();
  for (int slot = 0; slot < kWearableSlotCount; ++slot)
    c.Wearables.push_back(player->WornIndex(slot));
  c.Crimes.clear();
  const float now = GameTime();
  for (const Offense& o : player->offenses) {
    CrimeSave save;
    save.Index = o.crime.index;
    save.Wearables.assign(o.wearables.begin(), o.wearables.end());
    // Kept as an age: committed at 100 and saved at 160 gives 60. The age is what the restore
    // hands back when it rebuilds the offence.
    save.TimeSinceLast = now - o.commitTime;
    // A human witness is kept by account name and a computer-controlled one by ID. If the witness
    // is gone neither field is set, and the offence comes back without one.
    if (ShPlayer* w = o.witness.Get()) {
      if (w->isHuman)
        save.WitnessPlayerAccount = w->username;
      else
        save.WitnessBotID = w->ID;
    }
    c.Crimes.push_back(std::move(save));
  }
  c.Injuries.clear();
  for (const Injury& injury : player->injuries) c.Injuries.emplace_back(injury);
  c.Stats.assign(player->stats.begin(), player->stats.end());
  c.KnockedOut = player->IsKnockedOut();

  c.SkinIndex = player->index;
  // This name decides the next login: the same map rebuilds the apartments, another one pays them
  // back.
  c.MapName = manager ? manager->settings.map : std::string();
  c.BankBalance = bankBalance;
  // JSON values are stored as text. ParseAs reads them back and checks that this one is an array.
  c.AppTransactions = appTransactions.dump();
  c.Health = player->health;
  record.Profile = player->profile;

  SaveApartments(c);

  Persistent& p = record.Persistent;
  p.AppContacts = appContacts;
  p.AppBlocked = appBlocked;
  p.AppCalls = appCalls.dump();
  p.AppMessages = appMessages.dump();
  p.LastMessengers = lastMessengers;
  p.UnreadMessages = unreadMessages;

  // Checked after the filling, so PlayerData is up to date in memory even when there is no
  // database to take it.
  if (!manager || !manager->database || !manager->database->Users) {
    Log::Error("[DB] No database: {} is not saved", player->username);
    return false;
  }
  manager->database->Users->Upsert(record);
  return true;
}

// Rebuilds the saved list from the live copies. Transports go to a list of their own because they
// also carry health and ownership.
void SvPlayer::SaveApartments(Character& c) const {
  c.Apartments.clear();
  for (const auto& [door, copy] : player->ownedApartments) {
    const auto* apartment = dynamic_cast<const ShApartment*>(door);
    // An entry without a server part or a living copy has no contents to read and is left out.
    if (!apartment || !apartment->svApartment || !copy || !copy->object()) continue;
    ApartmentSave save;
    save.Index = apartment->svApartment->InteriorIndex();
    // The value at the time of saving is the sum paid back if the player later joins on another
    // map.
    save.PurchasePrice = apartment->value;
    save.Security = copy->svSecurity;
    if (!copy->svPasscode.empty()) save.Passcode = copy->svPasscode;
    for (engine::Transform* child : copy->object()->transform()->children()) {
      auto* e = child->gameObject()->GetComponent<ShEntity>();
      // Doors are not furnishing, players have records of their own, and an entity with a removal
      // time set is temporary, so none of them is stored.
      if (!e || e->IsDoor() || e->IsPlayer() || (e->svEntity && e->svEntity->destroyAfter != 0))
        continue;
      if (auto* t = dynamic_cast<ShTransport*>(e)) {
        ApartmentTransport saved;
        saved.Index = t->index;
        // Local to the copy's root, since a later copy may stand elsewhere. A chair at local x 3
        // under a root at 1000 comes back at 2003 if the new root is at 2000. RestoreApartments
        // passes the rotation on unchanged, so this counts on a root that is neither turned nor
        // scaled.
        saved.Position = child->localPosition();
        saved.Rotation = child->localRotation();
        if (t->HasInventory()) saved.Inventory = Counts(*t);
        saved.Health = t->health;
        // Whether there is an owner is kept, not who it is. RestoreApartments makes the joining
        // player the owner.
        saved.Owned = t->Owner() != nullptr;
        save.Transports.push_back(std::move(saved));
      } else {
        ApartmentEntity saved;
        saved.Index = e->index;
        saved.Position = child->localPosition();
        saved.Rotation = child->localRotation();
        if (e->HasInventory()) saved.Inventory = Counts(*e);
        save.Entities.push_back(std::move(saved));
      }
    }
    c.Apartments.push_back(std::move(save));
  }
}

// Rebuilds each saved apartment as a new copy owned by this player. A save whose interior index is
// no longer in the table, or whose copy cannot be made, is skipped and the others go on.
void SvPlayer::RestoreApartments(SvManager& manager, const std::vector<ApartmentSave>& saves) {
  SceneManager* scene = SceneManager::Current();
  auto* table = manager.Apartments();
  if (!scene || !table) return;
  for (const ApartmentSave& save : saves) {
    auto found = table->find(save.Index);
    ShApartment* apartment = found != table->end() ? found->second.Get() : nullptr;
    if (!apartment || !apartment->svApartment) continue;
    ApartmentPlace* copy = apartment->svApartment->SvSetApartmentOwner(player);
    if (!copy || !copy->object()) continue;
    copy->svSecurity = save.Security;
    copy->svPasscode = save.Passcode.value_or(std::string());
    // Saved positions are offsets from this point.
    const engine::Vector3 root = copy->object()->transform()->position();

    // The objects are made in silence and announced in one message, then
    // they join their sectors.
    std::vector<engine::Handle<ShEntity>> placed;
    placed.reserve(save.Entities.size());
    // An empty list of recipients is what keeps AddNewEntity from announcing each object by
    // itself.
    const std::vector<ShPlayer*> nobody;
    for (const ApartmentEntity& saved : save.Entities) {
      // A stored pose with an infinite or undefined number is refused before it can reach the
      // scene. The template must still exist as well.
      auto t = saved.Position.IsFinite() && saved.Rotation.IsFinite()
                   ? scene->GetEntity(saved.Index)
                   : nullptr;
      if (!t) continue;
      ShEntity* e = manager.AddNewEntity(t, copy, root + saved.Position, saved.Rotation, nobody);
      if (!e) continue;
      // The contents go in before the entity is written to the message below.
      RestoreInventory(*e, saved.Inventory, *scene);
      placed.emplace_back(e);
    }
    // Sent also for an empty copy: the clients learn the copy's contents.
    {
      // The writer is shared. The message head is encoded first, each entity is appended after it,
      // and the Send without a message argument sends what has gathered, so nothing else may write
      // in between.
      auto& w = Buffers::writer;
      msg::Encode(w, msg::cl::AddEntityArray{});
      for (auto& handle : placed) {
        ShEntity* e = handle.Get();
        if (!e || !e->svEntity) continue;
        e->svEntity->InitializeParameters(w, false);
      }
      Send(SvSendType::All, Channel::Reliable);
    }
    for (auto& handle : placed) {
      ShEntity* e = handle.Get();
      if (!e || !e->svEntity) continue;
      e->svEntity->subscribers.reset();
      e->svEntity->InitializeSectors();
    }

    // Transports do not join the array message above. Each is made by its own call, with this
    // player passed along.
    for (const ApartmentTransport& saved : save.Transports) {
      auto t = saved.Position.IsFinite() && saved.Rotation.IsFinite()
                   ? scene->GetEntity(saved.Index)
                   : nullptr;
      if (!t) continue;
      auto* transport = manager.AddNewEntity<ShTransport>(t, copy, root + saved.Position,
                                                          saved.Rotation, false, player, false);
      if (!transport) continue;
      RestoreInventory(*transport, saved.Inventory, *scene);
      // Health is lowered by damage from the maximum: with a maximum of 100 and 70 saved, the
      // damage is 30. A value that is not finite, or not below the maximum, causes no damage.
      if (std::isfinite(saved.Health) && saved.Health < transport->maxStat && transport->svEntity)
        transport->svEntity->Damage(DamageIndex::Null, transport->maxStat - saved.Health, nullptr,
                                    nullptr, {}, {});
      if (saved.Owned && transport->svTransport)
        transport->svTransport->SvSetTransportOwner(player);
    }
  }
}

void SvPlayer::LoadPersistentData(const Persistent& persistent) {
  // The lists are emptied and filled name by name so a duplicate is dropped and the first position
  // kept: A, B, A becomes A, B.
  appContacts.clear();
  for (const auto& name : persistent.AppContacts)
    if (std::find(appContacts.begin(), appContacts.end(), name) == appContacts.end())
      appContacts.push_back(name);
  appBlocked.clear();
  for (const auto& name : persistent.AppBlocked)
    if (std::find(appBlocked.begin(), appBlocked.end(), name) == appBlocked.end())
      appBlocked.push_back(name);
  // Messages must be an object and calls an array. Text that fails the check leaves the present
  // value standing.
  if (auto j = ParseAs(persistent.AppMessages, false)) appMessages = std::move(*j);
  if (auto j = ParseAs(persistent.AppCalls, true)) appCalls = std::move(*j);
  lastMessengers = persistent.LastMessengers;
  unreadMessages = persistent.UnreadMessages;
  Send(SvSendType::Self, Channel::Reliable, msg::cl::UnreadMessages{unreadMessages});
}

void SvPlayer::RecordPlayer() {
  if (SvManager* manager = Manager()) {
    // A bounded log: the newest entry goes to the back, and the oldest ones are dropped once
    // kPlayerRecords is exceeded.
    manager->playerRecords.push_back({player->username, AddressText(), Util::CurrentTime()});
    while (manager->playerRecords.size() > kPlayerRecords) manager->playerRecords.pop_front();
  }
  // Must come before Save, which refuses while this is false, and after the last restored field.
  restoreComplete = true;
  Save();
}

// Spreads the restore over two frames: the outfit now, everything else in ApplySecondFrame. It
// takes a handle because the player can disappear while the routine is waiting.
engine::Routine SvPlayer::ApplyPlayerData(SvManager& manager, engine::Handle<ShPlayer> handle) {
  ShPlayer* self = handle.Get();
  auto* sv = self ? dynamic_cast<SvPlayer*>(self->svEntity) : nullptr;
  if (!sv || !sv->connection) co_return;
  // Copied before the wait, so the check afterwards concerns the connection the restore began
  // with.
  const engine::PeerId peer = *sv->connection;
  // Every slot empty, then the saved outfit (what cannot be worn is left).
  if (const ShManager* shared = ShManager::Current())
    for (const auto& empty : shared->nullWearable)
      if (empty) self->SetWearable(Util::GetPrefabIndex(empty->name()));
  for (std::int32_t index : sv->PlayerData.Character.Wearables) self->SetWearable(index);
  co_await engine::NextFrame{};
  // Gone meanwhile: nothing more is restored, and nothing is saved over
  // the stored character (restoreComplete stays false).
  self = handle.Get();
  // Both pointers are fetched again, since those from before the wait may no longer be valid.
  sv = self ? dynamic_cast<SvPlayer*>(self->svEntity) : nullptr;
  if (!sv || !manager.Connected(peer)) co_return;
  const auto start = std::chrono::steady_clock::now();
  sv->ApplySecondFrame(manager);
  // The time spent in the second part is reported to the manager; the outfit part is not included.
  manager.AddJoinFollowUp(std::chrono::steady_clock::now() - start);
}

// Restores the rest of the character in an order that later steps depend on: the balance before a
// refund, the items before bindings and the held item, and the save at the very end.
void SvPlayer::ApplySecondFrame(SvManager& manager) {
  Character& c = PlayerData.Character;
  SceneManager* scene = SceneManager::Current();

  // Set first because the refund below is added to it.
  bankBalance = c.BankBalance;
  if (auto j = ParseAs(c.AppTransactions, true)) appTransactions = std::move(*j);

  if (manager.settings.map != c.MapName) {
    // Another map: the player is placed anew and the apartments are paid
    // back (their vehicles add nothing).
    Respawn();
    if (!c.Apartments.empty()) {
      // Summed in 64 bits so that many apartments or large item counts cannot overflow. An
      // apartment bought for 5000 with a chest worth 200 holding 3 items worth 10 gives 5230.
      std::int64_t sum = 0;
      for (const ApartmentSave& a : c.Apartments) {
        sum += a.PurchasePrice;
        for (const ApartmentEntity& e : a.Entities) {
          auto* placed = scene ? scene->GetEntity<ShEntity>(e.Index) : nullptr;
          // A piece whose template is gone adds nothing, and neither do its contents.
          if (!placed) continue;
          sum += placed->value;
          for (const auto& [itemIndex, count] : e.Inventory)
            if (auto* item = scene->GetEntity<ShItem>(itemIndex))
              sum += static_cast<std::int64_t>(count) * item->value;
        }
      }
      // Held between 0 and the largest 32-bit value, so a negative sum never takes money away.
      const auto refund = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(sum, 0, std::numeric_limits<std::int32_t>::max()));
      // Added in 64 bits and then clamped: a balance of 2147483000 plus 1000 stops at 2147483647
      // instead of wrapping to a negative one.
      bankBalance = static_cast<std::int32_t>(std::clamp<std::int64_t>(
          std::int64_t{bankBalance} + refund, std::numeric_limits<std::int32_t>::min(),
          std::numeric_limits<std::int32_t>::max()));
      SendGameMessage("New map: Received $" + std::to_string(refund) + " from old apartments");
      // Emptied once paid. The save at the end also stores the present map name, so the next login
      // here takes the other branch and pays nothing again.
      c.Apartments.clear();
    }
  } else {
    RestoreApartments(manager, c.Apartments);
  }

  // Job: an index outside the list is job 0; a full job keeps the first one.
  SvTrySetJob(c.Job.JobIndex, false, false);
  // Rank and experience belong to a job, so they follow it, in that order.
  SetRank(c.Job.Rank);
  SetExperience(c.Job.Experience, false);

  if (c.JailTime > 0) StartJailTimer(c.JailTime);

  // Inventory: entries whose item template is gone are dropped.
  player->myItems.clear();
  // Pairs of item index and count: 3 pieces of item 12 add 12 and then 3. Dropped items are not in
  // it, so the client's list matches the server's.
  std::vector<std::uint8_t> items;
  for (const auto& [itemIndex, count] : c.Items) {
    auto* item = scene ? scene->GetEntity<ShItem>(itemIndex) : nullptr;
    if (!item) continue;
    player->myItems[itemIndex] = InventoryItem(engine::Handle<ShItem>(item), count, 0);
    player->CheckEquipment(itemIndex, count);
    PutInt(items, itemIndex);
    PutInt(items, count);
  }
  Send(SvSendType::Self, Channel::Reliable, msg::cl::SerializedItems{items});

  // Bindings, then the held item and its fittings (what does not fit is left).
  for (std::size_t slot = 0; slot < c.Bindings.size() && slot < player->bindings.size(); ++slot) {
    // The loop stops at the shorter of the two lists, so a record with 6 bindings fills 4 slots if
    // the player has 4. The item is bound before its attachments, which are addressed by the same
    // slot.
    const BindingSave& b = c.Bindings[slot];
    player->Bind(b.Equipable, static_cast<std::uint8_t>(slot));
    for (std::int32_t attachment : b.Attachments)
      SvBindAttachment(attachment, static_cast<std::uint8_t>(slot));
  }
  // Announced, so the players around see what it holds.
  SvForceEquipable(c.EquipableIndex);
  // The saved fittings go on over empty slots, so nothing that was fitted before remains.
  if (const ShManager* shared = ShManager::Current())
    for (const auto& empty : shared->nullAttachment)
      if (empty) player->SetAttachment(Util::GetPrefabIndex(empty->name()));
  for (std::int32_t attachment : c.Attachments) player->SetAttachment(attachment);
  {
    std::vector<std::uint8_t> fitted;
    // Read back from the player rather than from the record, so the client is told what was really
    // fitted.
    for (std::int32_t index : FittedAttachments(*player)) PutInt(fitted, index);
    Send(SvSendType::Self, Channel::Reliable, msg::cl::SerializedAttachments{fitted});
  }

  // Offences, each with the outfit it was committed in; a slot whose
  // template is gone shows the empty one.
  if (!c.Crimes.empty()) {
    const ShManager* shared = ShManager::Current();
    for (const CrimeSave& save : c.Crimes) {
      std::vector<int> wearables(kWearableSlotCount, 0);
      for (int slot = 0; slot < kWearableSlotCount; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        const auto& empty = shared ? shared->nullWearable[i] : nullptr;
        // The empty piece is the starting value. The saved one replaces it where the record
        // reaches this slot and the template still exists.
        wearables[i] = empty ? Util::GetPrefabIndex(empty->name()) : 0;
        if (i < save.Wearables.size() && scene && scene->GetEntity(save.Wearables[i]))
          wearables[i] = save.Wearables[i];
      }
      engine::Handle<ShPlayer> witness;
      // The bot ID is tried first, as Save fills one of the two fields at most.
      if (save.WitnessBotID != 0) {
        // Only a computer-controlled one: IDs are reused after a restart.
        auto* w = dynamic_cast<ShPlayer*>(EntityCollections::FindByID(save.WitnessBotID));
        if (w && !w->isHuman) witness = w;
      } else if (!Util::Trim(save.WitnessPlayerAccount).empty()) {
        // The witness is looked for among the humans present now. If that account is not online
        // the handle stays empty and the offence is kept.
        for (ShPlayer* h : EntityCollections::Humans())
          if (h->username == save.WitnessPlayerAccount) {
            witness = h;
            break;
          }
      }
      const Crime crime = shared ? shared->GetCrime(save.Index) : Crime{};
      player->offenses.emplace_back(crime, std::move(wearables), witness, save.TimeSinceLast);
    }
    // Called once all offences are in, because the level depends on the whole list. The client's
    // copy is written after it.
    player->UpdateWantedLevel(true);
    const std::vector<std::uint8_t> blob = SerializeOffenses();
    Send(SvSendType::Self, Channel::Reliable, msg::cl::SerializedOffenses{blob});
  }

  // Stats: those the record lacks are full.
  for (std::size_t i = 0; i < player->stats.size(); ++i)
    player->stats[i] = i < c.Stats.size() ? c.Stats[i] : 1.0f;
  // The injuries are all added before the single update, and the health message below follows both
  // them and the stats.
  if (!c.Injuries.empty()) {
    for (const InjurySave& injury : c.Injuries)
      player->injuries.push_back(Injury(injury.Part, injury.Effect, injury.Amount));
    player->UpdateInjuries();
  }
  {
    const std::vector<std::uint8_t> blob = SerializeHealth();
    Send(SvSendType::Self, Channel::Reliable, msg::cl::SerializedHealth{blob});
  }

  // Health below the maximum: the plugins' damage handling takes it down.
  if (const float missing = player->maxStat - c.Health; missing > 0)
    Damage(DamageIndex::Null, missing, nullptr, nullptr, {}, {});

  // Forced, so the clients see it too.
  if (c.KnockedOut && !player->IsKnockedOut()) SvForceStance(StanceIndex::KnockedOut);

  LoadPersistentData(PlayerData.Persistent);
  // Has to stay last. It saves at once from the live player, so a value not yet restored would be
  // written back as missing.
  RecordPlayer();
}

}  // namespace qw
