// Commun aux surfaces du champ de bataille (sol, eau, décor) : bruit, courbes de la route et de la
// rivière, brouillard de guerre, cercles de vision et marques posées au sol.
// Variantes d'un noeud (le rendu logiciel paie un code même quand il ne fait rien) : SANS_MARQUES,
// SANS_CERCLES ou SOL_NU (ni l'un ni l'autre) quand rien de tel ne touche le morceau ; la bordure n'a ni
// cercles ni marques.
#if defined(SANS_MARQUES) || defined(SOL_NU) || defined(BORDURE)
#define MARQUES_ABSENTES
#endif
#if defined(SANS_CERCLES) || defined(SOL_NU) || defined(BORDURE)
#define CERCLES_ABSENTS
#endif
uniform float demi_carte;
uniform bool brouillard_actif;
uniform bool relief_actif;
uniform vec4 vision[32];
uniform int nb_vision;
uniform vec4 vision_air[32];  // les seuls cercles aériens, lus avec le champ de vue
uniform int nb_vision_air;
uniform vec4 marques[40];
uniform vec4 marques_couleur[40];
uniform int nb_marques;
uniform sampler2D index_marques;  // par case de la carte, rangs + 1 des quatre premières marques qui la touchent
uniform vec3 rythme_marques;  // tirets : cos ψ, sin ψ (ψ = 2π·0,2 t) ; pulsation 0,6 + 0,4 sin 4t
uniform sampler2D vue_lisse;  // cellules vues moyennées aux coins ((n+1)² pour n cellules de côté)

float hache(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float bruit_valeur(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hache(i), hache(i + vec2(1, 0)), u.x), mix(hache(i + vec2(0, 1)), hache(i + vec2(1, 1)), u.x), u.y);
}
float fbm(vec2 p) { return 0.5 * bruit_valeur(p) + 0.3 * bruit_valeur(p * 2.1) + 0.2 * bruit_valeur(p * 4.3); }

// Courbes de la route et de la rivière (mêmes formules que le terrain, à l'échelle de la carte).
float echelle_carte() { return demi_carte / 750.0; }
float route_z(float x) { float E = echelle_carte(); float u = x / E; return E * (-60.0 + 70.0 * sin(0.003 * u + 0.4) + 20.0 * sin(0.008 * u + 2.0)); }
float riviere_x(float z) { float E = echelle_carte(); float u = z / E; return E * (40.0 + 110.0 * sin(0.0035 * u + 0.6) + 35.0 * sin(0.009 * u + 1.3)); }
// Distance signée à l'axe de la route : lisse (sans le pli de la valeur absolue), elle se calcule aux
// sommets et s'interpole sans écart visible sur des mailles fines.
float route_signee(vec2 p) {
  float u = p.x / echelle_carte();
  float s = 70.0 * 0.003 * cos(0.003 * u + 0.4) + 20.0 * 0.008 * cos(0.008 * u + 2.0);
  return (p.y - route_z(p.x)) / sqrt(1.0 + s * s);
}
float dist_route(vec2 p) { return abs(route_signee(p)); }
float dist_riviere(vec2 p) {
  float u = p.y / echelle_carte();
  float s = 110.0 * 0.0035 * cos(0.0035 * u + 0.6) + 35.0 * 0.009 * cos(0.009 * u + 1.3);
  return abs(p.x - riviere_x(p.y)) / sqrt(1.0 + s * s);
}

// Brouillard de guerre : hors de ce que le joueur voit, la couleur (sRGB) s'assombrit et tire vers le
// gris. Avec le relief, ce que voient les observateurs au sol vient du champ des cellules vues (derrière
// une crête ou au fond des bois, c'est sombre même à portée) et seuls les cercles aériens s'y ajoutent ;
// sans lui, les cercles. Distances au carré et sortie dès qu'un cercle éclaire tout : la boucle se paie à
// chaque pixel.
vec3 brouillard_de_guerre(vec3 c, vec2 p) {
  if (!brouillard_actif) return c;
  float vu = 0.0;
  if (relief_actif) {
    // Les moyennes aux coins, lues filtrées : le bord des cellules vues s'adoucit au lieu de marcher de
    // cellule en cellule, en une seule lecture.
    vec2 uv = (p + demi_carte) / (2.0 * demi_carte);
    vec2 m = vec2(textureSize(vue_lisse, 0));
    vu = texture(vue_lisse, (uv * (m - 1.0) + 0.5) / m).r;
    vu = smoothstep(0.1, 0.9, vu);
  }
#ifndef CERCLES_ABSENTS
  int n = relief_actif ? nb_vision_air : nb_vision;
  for (int i = 0; i < n && i < 32 && vu < 1.0; ++i) {
    vec4 v = relief_actif ? vision_air[i] : vision[i];
    vec2 d = p - v.xy;
    float d2 = dot(d, d), r2 = v.z * v.z;
    if (d2 < r2) vu = max(vu, 1.0 - smoothstep(0.84 * r2, r2, d2));
  }
#endif
  float gris = dot(c, vec3(0.3, 0.59, 0.11));
  return mix(mix(vec3(gris), c, 0.35) * 0.45, c, vu);
}

// Marques (xy centre, z rayon, w style) : un anneau de « largeur » au rayon. Avec « styles », le style
// compte : 1 et 4 en tirets qui tournent, 2 et 5 avec un disque léger, 3 et 6 qui pulsent.
// Tirets : fract(6θ/π + 0,2 t) ≥ 0,5 revient à sin(12θ + ψ) ≤ 0 (ψ = 2π·0,2 t) ; le signe de
// Im(z¹² e^{iψ}), z = dp à l'échelle, se lit par trois carrés et un produit, sans atan ; ψ et la
// pulsation, les mêmes pour tout le champ, arrivent calculés (le rendu logiciel paierait leurs sinus à
// chaque pixel).
int style_marque(vec4 m, bool styles) { return styles ? int(m.w + 0.5) : 0; }
vec3 une_marque(vec3 c, int i, vec2 p, float largeur, bool styles) {
  vec4 m = marques[i];
  vec2 dp = p - m.xy;
  float lim = m.z + largeur;
  float d = length(dp);
  int style = style_marque(m, styles);
  float anneau = 1.0 - smoothstep(largeur * 0.5, largeur, abs(d - m.z));
  if (style == 1 || style == 4) {
    vec2 z = dp / lim;
    vec2 z2 = vec2(z.x * z.x - z.y * z.y, 2.0 * z.x * z.y);
    vec2 z4 = vec2(z2.x * z2.x - z2.y * z2.y, 2.0 * z2.x * z2.y);
    vec2 z8 = vec2(z4.x * z4.x - z4.y * z4.y, 2.0 * z4.x * z4.y);
    vec2 z12 = vec2(z8.x * z4.x - z8.y * z4.y, z8.x * z4.y + z8.y * z4.x);
    anneau *= step(z12.y * rythme_marques.x + z12.x * rythme_marques.y, 0.0);
  }
  float plein = (style == 2 || style == 5) ? (1.0 - smoothstep(m.z * 0.95, m.z, d)) * 0.25 : 0.0;
  float pulse = (style == 3 || style == 6) ? rythme_marques.z : 1.0;
  return mix(c, marques_couleur[i].rgb, clamp(max(anneau, plein) * marques_couleur[i].a * pulse, 0.0, 1.0));
}
// Le rendu logiciel exécute tout le corps d'une boucle pour chaque pixel d'un bloc : plutôt que de
// parcourir toutes les marques, le pixel lit dans l'index celles de sa case (dans l'ordre des marques) et
// s'arrête à la première place vide ; là où il n'y a rien, un seul tour.
vec3 marques_au_sol(vec3 c, vec2 p, float largeur, bool styles) {
#ifdef MARQUES_ABSENTES
  return c;
#else
  ivec2 n = textureSize(index_marques, 0);
  ivec2 q = ivec2(floor((p + demi_carte) / (2.0 * demi_carte) * vec2(n)));
  bool dans = all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, n));
  vec4 t = texelFetch(index_marques, clamp(q, ivec2(0), n - 1), 0);
  for (int k = 0; k < 4; ++k) {
    int i = int(t[k] * 255.0 + 0.5) - 1;
    if (!dans || i < 0 || i >= nb_marques || i >= 40) break;
    c = une_marque(c, i, p, largeur, styles);
  }
  return c;
#endif
}
