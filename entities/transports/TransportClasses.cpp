/*
 * Fills the shared template registry with the vehicle class tree, one row for each kind. A row
 * binds a kind's shared, server and client classes to a short type name and gives the name of its
 * parent kind, so the rows spell out the same inheritance as the server classes in SvTransport.h.
 * A new kind needs a row whose parent name matches its C++ base.
 */
#include "entities/transports/TransportClasses.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "entities/transports/ClTransport.h"
#include "entities/transports/ShAircraft.h"
#include "entities/transports/ShWheeled.h"
#include "entities/transports/SvTransport.h"
#include "world/TemplateClasses.h"

namespace qw {

void RegisterTransportClasses() {
  auto& r = TemplateClasses::Instance();
  r.RegisterHalves<ShTransport, SvTransport, ClTransport>("Transport", "Movable");
  r.RegisterHalves<ShAircraft, SvAircraft, ClAircraft>("Aircraft", "Transport");
  r.RegisterHalves<ShFixedWing, SvFixedWing, ClFixedWing>("FixedWing", "Aircraft");
  r.RegisterHalves<ShAirplane, SvAirplane, ClAirplane>("Airplane", "FixedWing");
  r.RegisterHalves<ShParachute, SvParachute, ClParachute>("Parachute", "FixedWing");
  r.RegisterHalves<ShHelo, SvHelo, ClHelo>("Helo", "Aircraft");
  r.RegisterHalves<ShBoat, SvBoat, ClBoat>("Boat", "Transport");
  r.RegisterHalves<ShWheeled, SvWheeled, ClWheeled>("Wheeled", "Transport");
  r.RegisterHalves<ShSteerable, SvSteerable, ClSteerable>("Steerable", "Wheeled");
  r.RegisterHalves<ShBike, SvBike, ClBike>("Bike", "Steerable");
  r.RegisterHalves<ShVehicle, SvVehicle, ClVehicle>("Vehicle", "Steerable");
  // The parent names chain upwards: EmergencyVehicle, Vehicle, Steerable, Wheeled, Transport, then
  // Movable, which is not registered in this function.
  r.RegisterHalves<ShEmergencyVehicle, SvEmergencyVehicle, ClEmergencyVehicle>("EmergencyVehicle",
                                                                               "Vehicle");
  r.RegisterHalves<ShTracked, SvTracked, ClTracked>("Tracked", "Wheeled");
  // A vehicle's sounds (the skid sound) are sources on its template's nodes.
  r.Register<engine::AudioSource>("Quenwick.Engine.AudioSource", "");
}

}  // namespace qw
