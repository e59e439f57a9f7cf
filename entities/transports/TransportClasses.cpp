#include "entities/transports/TransportClasses.h"

#include <string>

#include "entities/transports/ClTransport.h"
#include "entities/transports/ShAircraft.h"
#include "entities/transports/ShWheeled.h"
#include "entities/transports/SvTransport.h"
#include "world/TemplateClasses.h"

namespace qw {

namespace {

template <class Sh, class Sv, class Cl>
void RegisterKind(const std::string& stem, const std::string& baseStem) {
  auto& r = TemplateClasses::Instance();
  const std::string prefix = "Quenwick.Entities.";
  r.Register<Sh>(prefix + "Sh" + stem, prefix + "Sh" + baseStem);
  r.Register<Sv>(prefix + "Sv" + stem, prefix + "Sv" + baseStem);
  r.Register<Cl>(prefix + "Cl" + stem, prefix + "Cl" + baseStem);
}

}  // namespace

void RegisterTransportClasses() {
  RegisterKind<ShTransport, SvTransport, ClTransport>("Transport", "Movable");
  RegisterKind<ShAircraft, SvAircraft, ClAircraft>("Aircraft", "Transport");
  RegisterKind<ShFixedWing, SvFixedWing, ClFixedWing>("FixedWing", "Aircraft");
  RegisterKind<ShAirplane, SvAirplane, ClAirplane>("Airplane", "FixedWing");
  RegisterKind<ShParachute, SvParachute, ClParachute>("Parachute", "FixedWing");
  RegisterKind<ShHelo, SvHelo, ClHelo>("Helo", "Aircraft");
  RegisterKind<ShBoat, SvBoat, ClBoat>("Boat", "Transport");
  RegisterKind<ShWheeled, SvWheeled, ClWheeled>("Wheeled", "Transport");
  RegisterKind<ShSteerable, SvSteerable, ClSteerable>("Steerable", "Wheeled");
  RegisterKind<ShBike, SvBike, ClBike>("Bike", "Steerable");
  RegisterKind<ShVehicle, SvVehicle, ClVehicle>("Vehicle", "Steerable");
  RegisterKind<ShEmergencyVehicle, SvEmergencyVehicle, ClEmergencyVehicle>("EmergencyVehicle",
                                                                           "Vehicle");
  RegisterKind<ShTracked, SvTracked, ClTracked>("Tracked", "Wheeled");
}

}  // namespace qw
