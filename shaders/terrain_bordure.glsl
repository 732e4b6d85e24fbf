// Sol de la bordure, au-delà de la carte : le programme du sol, avec le bruit lent et la rivière
// calculés au pixel hors de la carte.
#define BORDURE
#inclure "terrain.glsl"
