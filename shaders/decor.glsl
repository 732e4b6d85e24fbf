// Décor du champ de bataille : maisons, pont, jalons, talus (couleurs des sommets), arbres et haies
// (le feuillage blanc des sommets prend la teinte de chaque instance ; « vent » le fait frémir) ;
// brouillard de guerre et, avec « avec_marques », les marques posées au sol en anneaux simples.
#inclure "champ_commun.glsl"
uniform bool vent;
uniform bool avec_marques;

void surface(inout Surface s) {
  vec3 base = v_couleur.rgb;
  // Les sommets clairs (feuillage) prennent la teinte de l'instance ; le tronc garde sa couleur.
  float feuillage = smoothstep(0.55, 0.85, min(base.r, min(base.g, base.b)));
  vec3 c = mix(base, base * v_teinte.rgb, feuillage);
  if (vent) {
    float f = sin(k_temps * 2.3 + v_monde.x * 0.31 + v_monde.z * 0.23) * sin(k_temps * 1.7 + v_monde.y * 0.9);
    c *= 1.0 + 0.06 * f * feuillage;
  }
  vec3 srgb = pow(max(c, vec3(0.0)), vec3(1.0 / 2.2));
  srgb = brouillard_de_guerre(srgb, v_monde.xz);
  if (avec_marques) srgb = marques_au_sol(srgb, v_monde.xz, 1.5 * echelle_carte(), false);
  s.albedo = lineaire(srgb);
  s.rugosite = 0.9;
}
