#include "scripts/interface/radar.h"

#include <algorithm>
#include <cmath>

#include "moteur/base/horloges.h"
#include "moteur/noyau/image.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/style_boite.h"
#include "scripts/commun/theme_jeu.h"

namespace jeu {

namespace {

constexpr glm::vec4 ROUGE_FEU{1.0f, 0.22f, 0.18f, 1.0f};
constexpr glm::vec4 ROUGE_PULSATION{1.0f, 0.18f, 0.15f, 1.0f};

bool est_pointeur_gauche(const moteur::Evenement& e) {
  return e.type == moteur::TypeEvenement::bouton_souris && e.bouton == moteur::BOUTON_GAUCHE;
}

}  // namespace

Radar::Radar(std::string nom) : moteur::Controle(std::move(nom)) {
  // La part de l'écran laissée à la carte compte la minicarte entière.
  regler_meta("minicarte", true);
}
Radar::~Radar() = default;

SourceRadar* Radar::source() const {
  if (_source_objet && !_vie_source.valide()) return nullptr;
  return _source;
}

void Radar::preparer(SourceRadar* source, FabriqueBouton fabrique, bool bords) {
  // Source et bouton des bords ; la minicarte prend tout pointeur qui la touche.
  _source = source;
  auto* objet = dynamic_cast<moteur::Objet*>(source);
  _source_objet = objet != nullptr;
  _vie_source = objet;
  bords_bouton = bords;
  regler_filtre_souris(moteur::FiltreSouris::arret);
  regler_taille_min(TAILLE_OUVERTE);
  regler_taille(TAILLE_OUVERTE);
  retirer_tous_enfants();
  // Titre.
  auto titre = std::make_unique<moteur::Etiquette>("RADAR", "RadarTitre");
  ThemeJeu::titre_label(*titre, 15, ThemeJeu::TEXTE);
  titre->regler_filtre_souris(moteur::FiltreSouris::ignore);
  lbl_titre = ajouter(std::move(titre));
  lbl_titre->regler_position({8.0f, 3.0f});
  // Boutons : replier, bords (facultatif), ouvrir (caché tant que la minicarte est ouverte).
  auto bouton = [&](const std::string& texte, std::function<void()> action, glm::vec2 taille, int police,
                    const std::string& nom, const std::string& bulle, glm::vec2 pos) -> moteur::Bouton* {
    std::unique_ptr<moteur::Bouton> b = fabrique ? fabrique(texte, std::move(action), taille) : nullptr;
    if (!b) {
      b = std::make_unique<moteur::Bouton>(texte);
      b->regler_taille_min(taille);
      if (action) b->presse.connecter(b.get(), std::move(action));
    }
    b->regler_nom(nom);
    b->regler_taille_police(police);
    if (!bulle.empty()) b->regler_info_bulle(bulle);
    moteur::Bouton* pose = ajouter(std::move(b));
    // L'allure du fabricant, mais des marges serrées : les boutons du bandeau gardent leur taille.
    for (const char* etat : {"normal", "survol", "appui", "survol_appui", "desactive"})
      if (moteur::StylePartage st = pose->style_theme(etat)) {
        auto serre = std::make_shared<moteur::StyleBoite>(*st);
        serre->regler_marge_tous(0.0f);
        serre->regler_marge(moteur::GAUCHE, 3.0f);
        serre->regler_marge(moteur::DROITE, 3.0f);
        pose->regler_style_perso(etat, serre);
      }
    pose->regler_position(pos);
    return pose;
  };
  btn_replier = bouton("–", [this] { replier(true); }, {30.0f, 22.0f}, 14, "RadarReplier", "Replier le radar",
                       {136.0f, 2.0f});
  if (bords)
    btn_bords = bouton("Bords", [this] {
      if (SourceRadar* s = this->source()) s->radar_bords();
    }, {58.0f, 22.0f}, 12, "RadarBords",
                       "Défilement de la vue par les bords de l'écran (souris) : oui / non (touche B)", {74.0f, 2.0f});
  btn_ouvrir = bouton("Radar", [this] { replier(false); }, TAILLE_REPLIEE, 15, "RadarOuvrir", "", {0.0f, 0.0f});
  btn_ouvrir->cacher();
  // L'image de la carte, une fois pour toutes.
  _tex = source ? source->radar_image() : nullptr;
  replie = false;
  _compte = 0.0;
  _appui_tenu = false;
  // Le bouton des bords suit le réglage.
  maj_bords();
  redessiner();
}

void Radar::replier(bool r) {
  replie = r;
  _appui_tenu = false;
  if (lbl_titre) lbl_titre->regler_visible(!r);
  if (btn_replier) btn_replier->regler_visible(!r);
  if (btn_bords) btn_bords->regler_visible(!r);
  if (btn_ouvrir) btn_ouvrir->regler_visible(r);
  regler_taille_min(taille_courante());
  regler_taille(taille_courante());
  if (SourceRadar* s = source()) s->radar_replie(r);
  redessiner();
}

void Radar::maj_bords() {
  moteur::Bouton* b = btn_bords.get();
  SourceRadar* s = source();
  if (!b || !s) return;
  const std::optional<bool> actif = s->radar_bords_actifs();
  if (!actif) return;
  b->regler_texte(*actif ? "Bords ✓" : "Bords");
  b->regler_modulation({1.0f, 1.0f, 1.0f, *actif ? 1.0f : 0.6f});
}

glm::vec2 Radar::vers_radar(glm::vec2 sol) const {
  SourceRadar* s = source();
  const double t = s ? s->radar_taille() : 0.0;
  if (!(t > 0.0)) return {TAILLE * 0.5f, ENTETE + TAILLE * 0.5f};
  return {static_cast<float>((sol.x / t + 0.5) * TAILLE), static_cast<float>(ENTETE + (sol.y / t + 0.5) * TAILLE)};
}

glm::vec2 Radar::vers_monde(glm::vec2 q) const {
  SourceRadar* s = source();
  const double t = s ? s->radar_taille() : 0.0;
  return {static_cast<float>((q.x / TAILLE - 0.5) * t), static_cast<float>(((q.y - ENTETE) / TAILLE - 0.5) * t)};
}

moteur::Rect2D Radar::rect_carte_global() const {
  const glm::vec2 e = echelle_globale();
  return {position_globale() + glm::vec2(0.0f, ENTETE) * e, glm::vec2(TAILLE) * e};
}

// --- Chaque image ---

void Radar::traiter(double delta) {
  // Ni cachée (son interface cachée) ni repliée : la minicarte ne fait rien.
  if (replie || !visible_dans_arbre()) return;
  _compte -= delta;
  // La pulsation suit la parité des secondes entières de l'horloge monotone : au plus un changement
  // par seconde réelle, quelle que soit la vitesse du jeu.
  const std::int64_t secondes = moteur::Horloges::monotone_us() / 1000000;
  const bool phase = secondes % 2 == 0;
  bool changee = false;
  if (phase != phase_pulsation) {
    phase_pulsation = phase;
    ++changements_pulsation;
    changee = true;
  }
  // Le dessin suit la pulsation à l'image où elle change : l'anneau ne garde pas l'éclat de la seconde
  // passée jusqu'au prochain dessin (jusqu'à un quart de seconde de retard).
  if (_compte <= 0.0 || (changee && _anneaux > 0)) {
    _compte = PERIODE_DESSIN;
    redessiner();
  }
}

// --- Dessin ---

void Radar::_dessiner_repere(moteur::Canevas& c, const PointRadar& p, glm::vec2 q, float r, glm::vec4 couleur) const {
  const std::string& f = p.forme;
  if (f == "triangle") {
    c.polygone({q + glm::vec2(0.0f, -r - 1.5f), q + glm::vec2(r + 1.0f, r), q + glm::vec2(-r - 1.0f, r)}, couleur);
  } else if (f == "carre") {
    c.rectangle({q - glm::vec2(r), glm::vec2(2.0f * r)}, couleur);
  } else if (f == "croix") {
    c.ligne(q + glm::vec2(-r, -r), q + glm::vec2(r, r), couleur, 2.0f, true);
    c.ligne(q + glm::vec2(-r, r), q + glm::vec2(r, -r), couleur, 2.0f, true);
  } else if (f == "anneau") {
    c.cercle(q, r, ThemeJeu::C_PAPIER.avec_alpha(0.9f).vec());
    c.anneau(q, r, 16, couleur, 2.0f);
    c.cercle(q, 0.45f * r, couleur);
  } else if (f == "losange") {
    c.polygone({q + glm::vec2(0.0f, -r - 1.0f), q + glm::vec2(r + 1.0f, 0.0f), q + glm::vec2(0.0f, r + 1.0f),
                q + glm::vec2(-r - 1.0f, 0.0f)},
               couleur);
  } else {
    c.cercle(q, r, couleur);
  }
}

void Radar::dessiner(moteur::Canevas& c) {
  if (replie) return;
  ++dessins;
  _anneaux = 0;
  // Bandeau du titre et son liseré.
  c.rectangle({{0.0f, 0.0f}, {TAILLE, ENTETE}}, ThemeJeu::FOND.avec_alpha(0.9f).vec());
  c.rectangle({{0.0f, ENTETE - 2.0f}, {0.22f * TAILLE, 2.0f}}, ThemeJeu::ACTION.vec());
  // La carte.
  const moteur::Rect2D carte{{0.0f, ENTETE}, {TAILLE, TAILLE}};
  if (_tex)
    c.texture(_tex, carte, {1.0f, 1.0f, 1.0f, 0.96f});
  else
    c.rectangle(carte, ThemeJeu::C_PAPIER.vec());
  // Carroyage.
  for (int k = 1; k < CARREAUX; ++k) {
    const float d = TAILLE * static_cast<float>(k) / CARREAUX;
    c.ligne({d, ENTETE}, {d, ENTETE + TAILLE}, ThemeJeu::C_CARROYAGE.vec(), 1.0f);
    c.ligne({0.0f, ENTETE + d}, {TAILLE, ENTETE + d}, ThemeJeu::C_CARROYAGE.vec(), 1.0f);
  }
  SourceRadar* s = source();
  if (s) {
    // Empreinte de la caméra, ramenée dans la carte ; seulement avec ses quatre coins.
    const std::vector<glm::vec2> vue = s->radar_camera();
    if (vue.size() == 4) {
      std::vector<glm::vec2> pts;
      for (const glm::vec2& p : vue) {
        const glm::vec2 q = vers_radar(p);
        pts.push_back({std::clamp(q.x, 0.0f, TAILLE), std::clamp(q.y, ENTETE, ENTETE + TAILLE)});
      }
      moteur::OptionsTrait o;
      o.lisse = true;
      o.ferme = true;
      c.polyligne(pts, ThemeJeu::C_ENCRE.avec_alpha(0.85f).vec(), 1.4f, o);
    }
    // Repères, dans l'ordre de la liste ; ceux sous le feu en rouge, retenus pour la pulsation.
    struct Feu {
      glm::vec2 q;
      float r;
    };
    std::vector<Feu> feux;
    for (const PointRadar& p : s->radar_points()) {
      const glm::vec2 q = vers_radar(p.pos);
      if (!(q.x >= 1.0f && q.x <= TAILLE - 1.0f && q.y >= ENTETE + 1.0f && q.y <= ENTETE + TAILLE - 1.0f)) continue;
      const float r = p.rayon;
      glm::vec4 couleur = p.couleur.vec();
      if (p.feu) {
        couleur = ROUGE_FEU;
        feux.push_back({q, r});
      }
      _dessiner_repere(c, p, q, r, couleur);
    }
    // Pulsation lente autour des repères sous le feu.
    glm::vec4 anneau = ROUGE_PULSATION;
    anneau.a = phase_pulsation ? 1.0f : 0.5f;
    for (const Feu& f : feux) c.anneau(f.q, f.r + 4.0f, 20, anneau, 2.2f, true);
    _anneaux = static_cast<int>(feux.size());
  }
  // Cadre de la carte.
  c.rectangle(carte, ThemeJeu::C_ENCRE.avec_alpha(0.8f).vec(), false, 1.0f);
}

// --- Pointeur ---

void Radar::entree_gui(moteur::Evenement& e) {
  using moteur::TypeEvenement;
  const bool pointeur = e.type == TypeEvenement::bouton_souris || e.type == TypeEvenement::mouvement_souris ||
                        e.type == TypeEvenement::molette || e.type == TypeEvenement::toucher ||
                        e.type == TypeEvenement::glisser;
  if (!pointeur) return;
  // Tout pointeur sur la minicarte s'arrête ici : la vue de commandement ne le voit pas.
  accepter(e);
  // Repliée : rien (le bouton d'ouverture prend son appui lui-même).
  if (replie) return;
  // Seuls comptent le bouton gauche (ou un doigt) et le glisser d'un appui tenu.
  const bool bouton = est_pointeur_gauche(e) || e.type == TypeEvenement::toucher;
  const bool glisse = (e.type == TypeEvenement::mouvement_souris || e.type == TypeEvenement::glisser) && _appui_tenu;
  if (!bouton && !glisse) return;
  // Relâche.
  if (bouton && !e.enfonce) {
    _appui_tenu = false;
    return;
  }
  const glm::vec2 p = e.position;
  // Sur le bandeau du titre : rien (ses boutons prennent leurs appuis).
  if (p.y < ENTETE) return;
  SourceRadar* s = source();
  if (!s) return;
  // Appui : le repère choisissable le plus proche, strictement à moins de 9 unités.
  if (bouton) {
    _appui_tenu = true;
    const Unite* choisie = nullptr;
    float meilleure = RAYON_CHOIX;
    for (const PointRadar& m : s->radar_points()) {
      if (!m.choisir || !m.unite) continue;
      const float d = glm::distance(vers_radar(m.pos), p);
      if (d < meilleure) {
        meilleure = d;
        choisie = m.unite.get();
      }
    }
    if (choisie) {
      s->radar_choisir(choisie);
      _appui_tenu = false;
      return;
    }
  }
  // Sinon la caméra va au point du sol, ramené dans la carte.
  const glm::vec2 q{std::clamp(p.x, 0.0f, TAILLE), std::clamp(p.y, ENTETE, ENTETE + TAILLE)};
  s->radar_aller(vers_monde(q));
  redessiner();
}

}  // namespace jeu
