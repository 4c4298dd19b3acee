#pragma once
// A small card catalogue that the card readers' fuzz targets read their inputs against: a tower
// of each rarity kind, an early tower, a hero, an ability and a hangar part, with two upgrade times.
namespace fuzz {

inline const char* const kSmallCardCatalogue =
    "<cardsconfig><cards>"
    "<tower name='tower_gun' rarity='1'/><tower name='tower_ice' early='yes'/>"
    "<hero name='hero_knight' rarity='2'/><ability name='ability_bomb'/><hangar name='part_leg'/>"
    "</cards><upgradetime><l>60</l><l>300</l></upgradetime></cardsconfig>";

} // namespace fuzz
