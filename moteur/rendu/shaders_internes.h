#pragma once
// Sources GLSL internes du rendu (modèle des programmes de surface compris).
namespace moteur::glsl {

// Bloc de la scène partagé par tous les programmes (std140).
inline constexpr const char* SCENE = R"(
layout(std140) uniform Scene {
  mat4 k_vue;
  mat4 k_projection;
  mat4 k_vue_inverse;
  mat4 k_ombre;
  vec4 k_camera_temps;        // xyz : position de la caméra, w : temps (s)
  vec4 k_soleil_direction;    // xyz : direction de la lumière, w : 1 si un soleil
  vec4 k_soleil_couleur;      // rgb linéaire × énergie, w : 1 si ombres
  vec4 k_ciel_haut;
  vec4 k_ciel_horizon;
  vec4 k_sol_horizon;
  vec4 k_sol_bas;             // w : énergie ambiante
  vec4 k_brouillard;          // rgb linéaire, w : densité (0 : éteint)
  vec4 k_brouillard_reglages; // x : effet sur le ciel
  vec4 k_ombre_reglages;      // x : taille d'un texel (uv), y : flou, z : décalage normal (m)
  vec4 k_points_position[8];  // xyz, w : portée
  vec4 k_points_couleur[8];   // rgb × énergie
  vec4 k_nombres;             // x : nombre de lumières ponctuelles
  vec4 k_tonalite;            // x : exposition, y : 1 si tonalité filmique
  vec4 k_ajustement;          // x luminosité, y contraste, z saturation, w : 1 si actif
};
#define k_camera (k_camera_temps.xyz)
#define k_temps (k_camera_temps.w)
vec3 lineaire(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
// Couleur affichée d'une couleur linéaire : exposition, tonalité filmique, sRGB, ajustement. Avec
// VUE_AFFICHEE (profil logiciel, vue en 8 bits), chaque programme de la vue finit par là ; sinon la vue
// reste linéaire et la passe de composition s'en charge.
vec3 courbe_filmique(vec3 x) {
  const float A = 0.22, B = 0.30, C = 0.10, D = 0.20, E = 0.01, F = 0.30;
  return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}
vec3 afficher(vec3 c) {
  c *= k_tonalite.x;
  if (k_tonalite.y > 0.5) {
    // Blanc à 6 : courbe(6) vaut 0,79509.
    c = courbe_filmique(c * 2.0) * (1.0 / 0.795092);
  }
  c = pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2));
  if (k_ajustement.w > 0.5) {
    c *= k_ajustement.x;
    c = mix(vec3(0.5), c, k_ajustement.y);
    c = mix(vec3(dot(c, vec3(0.299, 0.587, 0.114))), c, k_ajustement.z);
  }
  return clamp(c, 0.0, 1.0);
}
// Ce qu'une lumière linéaire ajoutée (un additif, la lueur) fait à la couleur affichée, qu'on ne connaît
// pas sous elle (l'image n'est pas relue) : ajoutée en « écran », affichée = 1 − (1 − fond) × (1 − ajout),
// avec ajout = 1 − exp(−2,2 × exposition × lumière). Sur un fond affiché de 0,3 à 0,5 (le sol du champ),
// c'est à 14 niveaux sur 255 près l'affichage de la lumière du fond plus la sienne (ce que fait la vue
// linéaire du profil gpu), à 20 niveaux de 0,2 à 0,7 ; et deux ajouts l'un sur l'autre font celui de leur
// somme.
vec3 afficher_ajout(vec3 c) { return 1.0 - exp(-2.2 * k_tonalite.x * max(c, vec3(0.0))); }
// Éclat d'une couleur linéaire, au huitième : il va dans l'alpha de l'image (8 bits), où la lueur le lit.
float eclat_lineaire(vec3 c) { return max(max(c.r, c.g), c.b) * 0.125; }
vec3 ciel(vec3 d) {
  if (d.y >= 0.0) return mix(k_ciel_horizon.rgb, k_ciel_haut.rgb, 1.0 - pow(1.0 - d.y, 3.0));
  return mix(k_sol_horizon.rgb, k_sol_bas.rgb, 1.0 - pow(1.0 + d.y, 6.0));
}
)";

// Étage des sommets : entrées et sorties d'abord (un crochet des sommets peut lire les attributs),
// puis le corps.
inline constexpr const char* SOMMET_ENTREES = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normale;
layout(location = 2) in vec4 a_couleur;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in mat4 a_instance;
layout(location = 8) in vec4 a_teinte;
uniform mat4 k_modele;
uniform int k_panneau;
uniform bool k_couleur_sommets;
out vec3 v_monde;
out vec3 v_normale;
out vec4 v_couleur;  // couleur du sommet (si le matériau la prend) × teinte de l'instance
out vec2 v_uv;
#ifdef ECLAIRAGE_SOMMET
out vec3 v_ambiant;
out float v_soleil;  // part du soleil (n·l, 0 sans soleil) : sa couleur est la même partout
#endif
)";

inline constexpr const char* SOMMET = R"(
void main() {
  mat4 m = k_modele * a_instance;
  vec3 monde;
  vec3 n;
  // Le panneau face à la caméra seulement dans sa variante : le rendu logiciel paierait les deux côtés
  // du « if » à chaque sommet.
#ifdef PANNEAU
  if (k_panneau != 0) {
    vec3 centre = (m * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    vec2 ech = (k_panneau == 2) ? vec2(length(m[0].xyz), length(m[1].xyz)) : vec2(1.0);
    monde = centre + k_vue_inverse[0].xyz * (a_position.x * ech.x) + k_vue_inverse[1].xyz * (a_position.y * ech.y);
    n = k_vue_inverse[2].xyz;
  } else
#endif
  {
    monde = (m * vec4(a_position, 1.0)).xyz;
    vec3 e2 = vec3(dot(m[0].xyz, m[0].xyz), dot(m[1].xyz, m[1].xyz), dot(m[2].xyz, m[2].xyz));
    n = mat3(m) * (a_normale / max(e2, vec3(1e-12)));
  }
#ifdef A_SOMMET
  sommet(monde, n);
#endif
  v_monde = monde;
  v_normale = n;
  // Couleurs et teintes arrivent linéaires (converties à l'envoi). La teinte est la même sur tout le
  // triangle (une par instance) : le produit aux sommets vaut celui au pixel, pour un attribut
  // interpolé de moins (le rendu logiciel paie chacun à chaque triangle et à chaque pixel).
  v_couleur = k_couleur_sommets ? a_couleur * a_teinte : a_teinte;
  v_uv = a_uv;
#ifdef ECLAIRAGE_SOMMET
  // Surfaces mates vues de face : ambiance et soleil aux sommets (la lumière d'une face plate est
  // constante, celle d'un relief lisse varie peu) ; l'ombre et les lumières ponctuelles restent au pixel.
  vec3 nn = normalize(n);
  v_ambiant = (nn.y >= 0.0 ? mix(k_ciel_horizon.rgb, k_ciel_haut.rgb, nn.y) : mix(k_sol_horizon.rgb, k_sol_bas.rgb, -nn.y)) * k_sol_bas.w;
  v_soleil = k_soleil_direction.w > 0.5 ? max(dot(nn, -k_soleil_direction.xyz), 0.0) : 0.0;
#endif
  gl_Position = k_projection * (k_vue * vec4(monde, 1.0));
}
)";

// Déclarations communes de l'étage des fragments (avant le programme de surface).
inline constexpr const char* FRAGMENT_DEBUT = R"(
in vec3 v_monde;
in vec3 v_normale;
in vec4 v_couleur;
in vec2 v_uv;
#ifdef ECLAIRAGE_SOMMET
in vec3 v_ambiant;
in float v_soleil;
#endif
out vec4 f_couleur;
uniform vec4 k_albedo;          // linéaire
uniform int k_texture_canaux;   // 0 : pas de texture
uniform sampler2D k_texture;
uniform bool k_sans_eclairage;
uniform vec3 k_emission;        // linéaire × énergie
uniform float k_rugosite;
uniform bool k_sans_ombre;
uniform int k_melange;          // 0 opaque, 1 alpha, 2 additif
uniform sampler2DShadow k_carte_ombre;

struct Surface {
  vec3 albedo;
  float alpha;
  vec3 emission;
  float rugosite;
  vec3 normale;
  bool sans_eclairage;
  bool sans_ombre;
};

float ombre_soleil(vec3 monde, vec3 n) {
  if (k_soleil_couleur.w < 0.5) return 1.0;
  vec3 q = (k_ombre * vec4(monde + n * k_ombre_reglages.z, 1.0)).xyz * 0.5 + 0.5;
  if (q.x <= 0.0 || q.y <= 0.0 || q.x >= 1.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
  // Deux lectures filtrées (chacune compare 2×2 texels) en diagonale : le flou, pour moitié moins de
  // lectures que quatre coins (le rendu logiciel paie chaque lecture à chaque pixel).
  float t = k_ombre_reglages.x * max(k_ombre_reglages.y, 0.0);
  float s = texture(k_carte_ombre, vec3(q.xy + vec2(-t, -t * 0.5), q.z));
  s += texture(k_carte_ombre, vec3(q.xy + vec2(t, t * 0.5), q.z));
  return s * 0.5;
}

vec3 eclairer(Surface s) {
  if (s.sans_eclairage) return s.albedo + s.emission;
#ifdef ECLAIRAGE_SOMMET
  vec3 d = v_ambiant;
#ifdef AVEC_OMBRE
  if (!s.sans_ombre && v_soleil > 0.0) d += k_soleil_couleur.rgb * (v_soleil * ombre_soleil(v_monde, normalize(s.normale)));
  else d += k_soleil_couleur.rgb * v_soleil;
#else
  d += k_soleil_couleur.rgb * v_soleil;
#endif
#ifdef AVEC_POINTS
  vec3 np_ = normalize(s.normale);
  int np = int(k_nombres.x);
  for (int i = 0; i < np; ++i) {
    vec3 dl = k_points_position[i].xyz - v_monde;
    float dd = length(dl);
    float r = k_points_position[i].w;
    if (dd >= r) continue;
    float att = 1.0 - dd / r;
    d += k_points_couleur[i].rgb * max(dot(np_, dl / max(dd, 1e-4)), 0.0) * att * att;
  }
#endif
  return s.albedo * d + s.emission;
#else
  vec3 n = normalize(s.normale);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(k_camera - v_monde);
  // Ambiance venue du ciel : hémisphère autour de la normale.
  vec3 amb = (n.y >= 0.0 ? mix(k_ciel_horizon.rgb, k_ciel_haut.rgb, n.y) : mix(k_sol_horizon.rgb, k_sol_bas.rgb, -n.y));
  vec3 diffus = amb * k_sol_bas.w;
  vec3 speculaire = vec3(0.0);
  float brillance = mix(64.0, 4.0, s.rugosite);
  float force_speculaire = (1.0 - s.rugosite) * 0.5;
  if (k_soleil_direction.w > 0.5) {
    vec3 l = -k_soleil_direction.xyz;
    float ndl = max(dot(n, l), 0.0);
    if (ndl > 0.0) {
#ifdef AVEC_OMBRE
      float o = s.sans_ombre ? 1.0 : ombre_soleil(v_monde, n);
#else
      float o = 1.0;
#endif
      diffus += k_soleil_couleur.rgb * ndl * o;
      if (force_speculaire > 0.0) speculaire += k_soleil_couleur.rgb * pow(max(dot(n, normalize(l + v)), 0.0), brillance) * force_speculaire * o;
    }
  }
#ifdef AVEC_POINTS
  int np = int(k_nombres.x);
  for (int i = 0; i < np; ++i) {
    vec3 dl = k_points_position[i].xyz - v_monde;
    float d = length(dl);
    float r = k_points_position[i].w;
    if (d >= r) continue;
    vec3 l = dl / max(d, 1e-4);
    float att = 1.0 - d / r;
    att *= att;
    diffus += k_points_couleur[i].rgb * max(dot(n, l), 0.0) * att;
  }
#endif
  return s.albedo * diffus + speculaire + s.emission;
#endif
}

vec4 finir(vec3 c, float alpha) {
  if (k_brouillard.w > 0.0) {
    float f = 1.0 - exp(-k_brouillard.w * distance(k_camera, v_monde));
    if (k_melange == 2) c *= 1.0 - f;
    else c = mix(c, k_brouillard.rgb, f);
  }
  return vec4(c, alpha);
}

Surface surface_standard() {
  Surface s;
  vec4 a = k_albedo * v_couleur;
#ifdef AVEC_TEXTURE
  if (k_texture_canaux == 1) a.a *= texture(k_texture, v_uv).r;
  else if (k_texture_canaux > 1) {
    vec4 t = texture(k_texture, v_uv);
    a *= vec4(lineaire(t.rgb), t.a);
  }
#endif
  s.albedo = a.rgb;
  s.alpha = a.a;
  s.emission = k_emission;
  s.rugosite = k_rugosite;
  s.normale = v_normale;
  s.sans_eclairage = k_sans_eclairage;
  s.sans_ombre = k_sans_ombre;
  return s;
}
)";

inline constexpr const char* FRAGMENT_FIN = R"(
void main() {
  Surface s = surface_standard();
#ifdef PROGRAMME
  surface(s);
#endif
  if (k_melange == 0) s.alpha = 1.0;
  vec4 c = finir(eclairer(s), s.alpha);
#ifdef VUE_AFFICHEE
  // La couleur affichée ; dans l'alpha, l'éclat linéaire (la source de la lueur), sauf pour un
  // transparent, dont l'alpha mélange (et voile l'éclat dessous). Un additif arrive prémultiplié, s'ajoute
  // en « écran » (afficher_ajout) et ajoute son éclat.
  if (k_melange == 2) {
    c.rgb *= c.a;
    f_couleur = vec4(afficher_ajout(c.rgb), eclat_lineaire(c.rgb));
  } else {
    f_couleur = vec4(afficher(c.rgb), k_melange == 1 ? c.a : eclat_lineaire(c.rgb));
  }
#else
  // Vue linéaire : la lumière telle quelle, mélangée en lumière linéaire ; un additif prémultiplié.
  if (k_melange == 2) c.rgb *= c.a;
  f_couleur = c;
#endif
}
)";

// Ombre : position seule.
inline constexpr const char* SOMMET_OMBRE = R"(
layout(location = 0) in vec3 a_position;
layout(location = 4) in mat4 a_instance;
uniform mat4 k_modele;
void main() {
  gl_Position = k_projection * (k_vue * (k_modele * (a_instance * vec4(a_position, 1.0))));
}
)";

inline constexpr const char* OMBRE_FRAGMENT = R"(
void main() {}
)";

// Triangle plein écran.
inline constexpr const char* PLEIN_ECRAN = R"(
out vec2 v_uv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* CIEL_FRAGMENT = R"(
in vec2 v_uv;
out vec4 f_couleur;
uniform mat4 k_vp_inverse;  // inverse de projection × vue, calculée une fois par image
void main() {
  vec4 loin = k_vp_inverse * vec4(v_uv * 2.0 - 1.0, 1.0, 1.0);
  vec3 d = normalize(loin.xyz / loin.w - k_camera);
  vec3 c = ciel(d);
  if (k_brouillard.w > 0.0) c = mix(c, k_brouillard.rgb, k_brouillard_reglages.x);
#ifdef VUE_AFFICHEE
  f_couleur = vec4(afficher(c), eclat_lineaire(c));
#else
  f_couleur = vec4(c, 1.0);
#endif
}
)";

// Lueur, en deux passes qui ne lisent chacune qu'une cible finie : ce qui dépasse le seuil dans l'image,
// réduit au huitième et flouté en largeur (cases de 8 × 8 pixels, gaussienne d'écart 9 pixels, lectures
// filtrées à la frontière de deux colonnes et de deux lignes : chaque pixel compte), × intensité ... Vue
// linéaire : l'excès se lit tel quel, et la lueur reste linéaire (la composition l'ajoute avant la
// tonalité). Avec VUE_AFFICHEE, elle va en ce qu'elle ajoute à la couleur affichée, et la couleur
// linéaire d'un pixel se retrouve de son éclat (sa plus forte composante, dans l'alpha) et de sa teinte
// affichée, que la tonalité a pâlie : le cube de la teinte linéaire la ravive.
inline constexpr const char* LUEUR_REDUIRE = R"(
in vec2 v_uv;
out vec4 f_couleur;
uniform sampler2D k_source;
uniform vec2 k_texel;   // un pixel de la source
uniform float k_seuil;
uniform float k_intensite_lueur;
vec3 exces(vec4 p) {
#ifdef VUE_AFFICHEE
  vec3 l = p.rgb * p.rgb;  // à peu près linéaire
  vec3 t = l / max(max(max(l.r, l.g), l.b), 1e-3);
  return max(t * t * t * (p.a * 8.0) - vec3(k_seuil), vec3(0.0));
#else
  return max(p.rgb - vec3(k_seuil), vec3(0.0));
#endif
}
void main() {
  vec3 c = vec3(0.0);
  float total = 0.0;
  for (int i = -8; i <= 8; ++i) {
    float x = float(2 * i);
    float w = exp(-x * x / 162.0);
    vec3 p = exces(texture(k_source, v_uv + vec2(x, -3.0) * k_texel)) + exces(texture(k_source, v_uv + vec2(x, -1.0) * k_texel))
           + exces(texture(k_source, v_uv + vec2(x, 1.0) * k_texel)) + exces(texture(k_source, v_uv + vec2(x, 3.0) * k_texel));
    c += p * w;
    total += 4.0 * w;
  }
#ifdef VUE_AFFICHEE
  vec3 g = afficher_ajout(c * (k_intensite_lueur / total));
  // Sous le demi-pas d'une couleur 8 bits, rien ne se verrait : la case reste noire (effacée), et une
  // lueur où rien ne passe n'est pas ajoutée (voir Interne::requetes_lueur).
  if (max(max(g.r, g.g), g.b) < 1.0 / 512.0) discard;
#else
  vec3 g = c * (k_intensite_lueur / total);
#endif
  f_couleur = vec4(g, 1.0);
}
)";

// ... puis floutée en hauteur (trois lectures filtrées, gaussienne d'écart 1,2 case) et ajoutée à l'image
// finale (qui n'est pas relue).
inline constexpr const char* LUEUR_AJOUTER = R"(
in vec2 v_uv;
out vec4 f_couleur;
uniform sampler2D k_lueur;
uniform float k_pas;   // une case de la lueur, en hauteur
void main() {
  vec3 g = texture(k_lueur, v_uv).rgb * 0.40;
  g += (texture(k_lueur, v_uv + vec2(0.0, k_pas * 1.2)).rgb + texture(k_lueur, v_uv - vec2(0.0, k_pas * 1.2)).rgb) * 0.30;
  f_couleur = vec4(g, 0.0);
}
)";

// Composition de la vue linéaire (profil gpu) dans l'image finale : la lueur floutée en hauteur (comme
// LUEUR_AJOUTER) ajoutée à la lumière, puis l'affichage (exposition, tonalité, sRGB, ajustement) et un
// léger tramage (moins d'un demi-pas de 8 bits, motif fixe : pas de bandes dans les dégradés du ciel).
inline constexpr const char* COMPOSER = R"(
in vec2 v_uv;
out vec4 f_couleur;
uniform sampler2D k_vue_lineaire;
uniform sampler2D k_lueur;
uniform bool k_avec_lueur;
uniform float k_pas;   // une case de la lueur, en hauteur
void main() {
  vec3 c = texture(k_vue_lineaire, v_uv).rgb;
  if (k_avec_lueur) {
    c += texture(k_lueur, v_uv).rgb * 0.40;
    c += (texture(k_lueur, v_uv + vec2(0.0, k_pas * 1.2)).rgb + texture(k_lueur, v_uv - vec2(0.0, k_pas * 1.2)).rgb) * 0.30;
  }
  vec3 a = afficher(c);
  float trame = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  f_couleur = vec4(clamp(a + (trame - 0.5) * (0.9 / 255.0), 0.0, 1.0), 1.0);
}
)";

// Passe 2D : pixels de l'image, origine en haut à gauche.
inline constexpr const char* SOMMET_2D = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_couleur;
uniform vec2 k_taille;
out vec2 v_uv;
out vec4 v_couleur;
void main() {
  v_uv = a_uv;
  v_couleur = a_couleur;
  gl_Position = vec4(a_position.x / k_taille.x * 2.0 - 1.0, 1.0 - a_position.y / k_taille.y * 2.0, 0.0, 1.0);
}
)";

inline constexpr const char* FRAGMENT_2D = R"(
in vec2 v_uv;
in vec4 v_couleur;
out vec4 f_couleur;
uniform int k_texture_canaux;
uniform sampler2D k_texture;
void main() {
  vec4 c = v_couleur;
  if (k_texture_canaux == 1) c.a *= texture(k_texture, v_uv).r;
  else if (k_texture_canaux > 1) c *= texture(k_texture, v_uv);
  f_couleur = c;
}
)";

}  // namespace moteur::glsl
