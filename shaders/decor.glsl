// Décor du champ de bataille : maisons, pont, jalons, talus (couleurs des sommets), arbres et haies
// (le feuillage blanc des sommets prend la teinte de chaque instance ; « vent » le fait frémir) ;
// brouillard de guerre et, avec « avec_marques », les marques posées au sol en anneaux simples.
// La couleur teintée et sa conversion en sRGB se font aux sommets (les faces ont une couleur chacune) :
// le pixel ne paie plus qu'un facteur du vent, pow(a·b) = pow(a)·pow(b).
#define A_SOMMET
#inclure "champ_commun.glsl"
uniform bool vent;
uniform bool avec_marques;

#ifdef ETAGE_SOMMET
out vec3 v_srgb;
out float v_feuillage;
void sommet(inout vec3 monde, inout vec3 normale) {
  vec3 base = a_couleur.rgb;
  // Les sommets clairs (feuillage) prennent la teinte de l'instance ; le tronc garde sa couleur.
  v_feuillage = smoothstep(0.55, 0.85, min(base.r, min(base.g, base.b)));
  vec3 c = mix(base, base * a_teinte.rgb, v_feuillage);
  v_srgb = pow(max(c, vec3(0.0)), vec3(1.0 / 2.2));
}
#endif

#ifdef ETAGE_FRAGMENT
in vec3 v_srgb;
in float v_feuillage;
void surface(inout Surface s) {
  vec3 srgb = v_srgb;
  if (vent) {
    float f = sin(k_temps * 2.3 + v_monde.x * 0.31 + v_monde.z * 0.23) * sin(k_temps * 1.7 + v_monde.y * 0.9);
    srgb *= pow(max(1.0 + 0.06 * f * v_feuillage, 0.0), 1.0 / 2.2);
  }
  srgb = brouillard_de_guerre(srgb, v_monde.xz);
  if (avec_marques) srgb = marques_au_sol(srgb, v_monde.xz, 1.5 * echelle_carte(), false);
  s.albedo = lineaire(srgb);
  s.rugosite = 0.9;
}
#endif
