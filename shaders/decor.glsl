// Décor du champ de bataille : maisons, pont, jalons, talus (couleurs des sommets), arbres et haies
// (le feuillage blanc des sommets prend la teinte de chaque instance ; « vent » le fait frémir) ;
// brouillard de guerre et, avec « avec_marques », les marques posées au sol.
uniform float demi_carte;
uniform bool vent;
uniform bool avec_marques;
uniform bool brouillard_actif;
uniform bool relief_actif;
uniform vec4 vision[32];
uniform int nb_vision;
uniform vec4 marques[40];
uniform vec4 marques_couleur[40];
uniform int nb_marques;
uniform float temps_jeu;
uniform sampler2D vue_relief;

vec3 vision_et_marques(vec3 c, vec2 p, float largeur) {
  vec2 uv = (p + demi_carte) / (2.0 * demi_carte);
  if (brouillard_actif) {
    float vu = 0.0;
    for (int i = 0; i < nb_vision && i < 32; ++i)
      vu = max(vu, 1.0 - smoothstep(vision[i].z * 0.92, vision[i].z, distance(p, vision[i].xy)));
    if (relief_actif) vu = min(vu, mix(0.35, 1.0, texture(vue_relief, uv).r));
    float gris = dot(c, vec3(0.3, 0.59, 0.11));
    c = mix(mix(vec3(gris), c, 0.35) * 0.45, c, vu);
  }
  if (avec_marques)
    for (int i = 0; i < nb_marques && i < 40; ++i) {
      float anneau = 1.0 - smoothstep(largeur * 0.5, largeur, abs(distance(p, marques[i].xy) - marques[i].z));
      c = mix(c, marques_couleur[i].rgb, clamp(anneau * marques_couleur[i].a, 0.0, 1.0));
    }
  return c;
}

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
  srgb = vision_et_marques(srgb, v_monde.xz, 1.5 * demi_carte / 750.0);
  s.albedo = lineaire(srgb);
  s.rugosite = 0.9;
}
