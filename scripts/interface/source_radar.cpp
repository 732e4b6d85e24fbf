// L'interface de bataille comme source de la minicarte : image d'état-major du terrain, repères
// des sections et des unités, empreinte de la caméra, appuis vers la caméra et la sélection, et le
// défilement par les bords partagé par le bouton « Bords » et la touche B.
#include "scripts/interface/source_radar.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "moteur/base/horloges.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/image.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/interface/interface.h"
#include "scripts/interface/radar.h"

namespace jeu {

using moteur::Couleur;

// --- Image de la carte ---

std::shared_ptr<moteur::Image> image_carte_etat_major(const Terrain& t) {
  constexpr int N = 176;
  const double pas = t.TAILLE / N;
  const double demi = t.DEMI;
  auto centre = [&](int k) { return -demi + (k + 0.5) * pas; };
  // Hauteurs nues aux centres des pixels ; la dernière ligne et la dernière colonne répètent la
  // précédente : la pente y est lue plate.
  std::vector<float> h(static_cast<std::size_t>(N + 1) * (N + 1));
  for (int j = 0; j <= N; ++j)
    for (int i = 0; i <= N; ++i)
      h[static_cast<std::size_t>(j) * (N + 1) + i] = t.hauteur_sol(centre(std::min(i, N - 1)), centre(std::min(j, N - 1)));
  const double intervalle = 5.0 * std::max(1.0, pas / 12.0);
  auto niveau = [&](float z) { return static_cast<long>(std::floor(z / intervalle)); };
  const Couleur eau = ThemeJeu::C_EAU.eclaircie(0.25f);
  const Couleur bois = ThemeJeu::C_BOIS.eclaircie(0.12f);
  const Couleur courbe_maitresse = ThemeJeu::C_COURBES.assombrie(0.15f);

  auto img = std::make_shared<moteur::Image>(N, N, 4);
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      const double x = centre(i), z = centre(j);
      Couleur c;
      if (t.est_eau(x, z)) {
        c = eau;
      } else if (t.sur_route(x, z) || t.dist_route(x, z) < 0.5 * pas) {
        // La route couvre tout le reste. Sa grille (cases de 40 m sur la grande carte) n'en marque que
        // des bouts : un pixel que son tracé traverse est aussi de la route, sinon elle paraît en pointillé.
        c = ThemeJeu::C_ROUTE;
      } else {
        c = t.dans_bois(x, z) ? bois : ThemeJeu::C_PAPIER;
        const float h0 = h[static_cast<std::size_t>(j) * (N + 1) + i];
        const float hx = h[static_cast<std::size_t>(j) * (N + 1) + i + 1];
        const float hz = h[static_cast<std::size_t>(j + 1) * (N + 1) + i];
        // Estompage : pente vers +x et +z, ramenée à des pixels de 12 m.
        const double s = std::clamp(((hx - h0) + (hz - h0)) * 0.035 * 12.0 / pas, -0.22, 0.22);
        c = s > 0.0 ? c.assombrie(static_cast<float>(s)) : c.eclaircie(static_cast<float>(-0.6 * s));
        const long n0 = niveau(h0), nx = niveau(hx), nz = niveau(hz);
        if (n0 != nx || n0 != nz) {
          const long haut = std::max({n0, nx, nz});
          const bool maitresse = ((haut % 5) + 5) % 5 == 0;
          c = maitresse ? c.melange(courbe_maitresse, 0.75f) : c.melange(ThemeJeu::C_COURBES, 0.45f);
        }
      }
      std::uint8_t* p = img->pixel(i, j);
      auto octet = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
      p[0] = octet(c.r);
      p[1] = octet(c.g);
      p[2] = octet(c.b);
      p[3] = 255;
    }
  img->modifiee();
  return img;
}

// --- Les opérations de la source ---

std::shared_ptr<moteur::Image> Interface::radar_image() {
  if (!jeu || !jeu->terrain()) return nullptr;
  return image_carte_etat_major(*jeu->terrain());
}

double Interface::radar_taille() const { return jeu ? jeu->config().carte.TAILLE : EchelleCarte{}.TAILLE; }

std::vector<glm::vec2> Interface::radar_camera() {
  // Toujours la vue de la caméra de commandement, même pour la minicarte de la vue du drone.
  CameraCommandement* c = jeu ? jeu->cam().get() : nullptr;
  if (!c || !c->camera) return {};
  const glm::vec2 t(moteur::Camera3D::taille_vue());
  std::vector<glm::vec2> v;
  for (const glm::vec2 coin : {glm::vec2(0.0f, 0.0f), glm::vec2(t.x, 0.0f), t, glm::vec2(0.0f, t.y)}) {
    const auto p = c->plan_sous(coin);
    if (!p) return {};  // un coin au-dessus de l'horizon : pas d'empreinte
    v.push_back({p->x, p->z});
  }
  return v;
}

namespace {

bool sous_feu(const Unite& u, double temps) { return u.sous_feu_jusqu > temps; }

}  // namespace

std::vector<PointRadar> Interface::radar_points() const {
  std::vector<PointRadar> v;
  if (!jeu) return v;
  const Principal& j = *jeu;
  std::set<const Unite*> montrees;
  // Sections du joueur d'au moins deux membres vivants : un anneau à leur centre.
  if (const Sections* s = j.sections().get())
    for (const auto& sec : s->liste) {
      if (!sec || sec->camp != j.joueur()) continue;
      const std::vector<const Unite*> vivants = Sections::vivants(*sec);
      if (vivants.size() < 2) continue;
      PointRadar p;
      for (const Unite* u : vivants) {
        p.feu = p.feu || sous_feu(*u, j.temps());
        montrees.insert(u);
      }
      const glm::vec3 c = s->centre(*sec);
      p.pos = {c.x, c.z};
      p.couleur = ThemeJeu::C_AMI;
      p.rayon = 4.0f;
      p.forme = "anneau";
      v.push_back(std::move(p));
    }
  // Les autres unités, dans l'ordre de la liste de la bataille (à choisir d'un clic : le choix les retrouve
  // dans la bataille, qui les donne à changer).
  for (const auto& l : jeu->unites()) {
    const Unite* u = l.get();
    if (!u || !u->vivant || montrees.count(u) || u->donnees->structure) continue;
    // Les camions de convoi (logistiques qui roulent) ne paraissent dans aucun camp.
    if (u->est_logistique() && !u->est_fixe()) continue;
    PointRadar p;
    p.pos = u->pos2d();
    if (u->camp == j.joueur()) {
      if (u->est_fixe()) {
        p.couleur = ThemeJeu::C_AMI.eclaircie(0.3f);
        p.rayon = 4.0f;
        p.forme = "carre";
      } else if (u->aerien) {
        p.couleur = Couleur::hex("#2E7BC9");
        p.rayon = 3.0f;
        p.forme = "triangle";
        p.feu = sous_feu(*u, j.temps());
        p.unite = u;
        p.choisir = u->commandable();
      } else {
        p.couleur = ThemeJeu::C_AMI;
        p.feu = sous_feu(*u, j.temps());
      }
    } else {
      // L'ennemi seulement repéré par le joueur, et jamais déguisé (brouillard éteint ou non).
      if (!u->visible_pour[static_cast<std::size_t>(j.joueur())] || u->deguise()) continue;
      p.couleur = ThemeJeu::C_ENNEMI;
      p.rayon = u->est_fixe() ? 4.0f : 2.8f;
      p.forme = u->est_fixe() ? "carre" : (u->aerien ? "triangle" : "losange");
    }
    v.push_back(std::move(p));
  }
  // Les départs de coups localisés, par-dessus.
  if (const ContreBatterie* cb = j.contre_batterie().get())
    for (PointRadar& p : cb->points_radar()) v.push_back(std::move(p));
  return v;
}

void Interface::radar_choisir(const Unite* lue) {
  if (!jeu || !lue) return;
  // L'unité même, tenue par la bataille, qui la donne à changer.
  Unite* u = jeu->unite(RefUnite(lue));
  if (!u || !u->vivant) return;
  jeu->selectionner({u});
  if (jeu->cam()) jeu->cam()->centrer_sur(u->position());
}

void Interface::radar_aller(glm::vec2 sol) {
  if (jeu && jeu->cam()) jeu->cam()->centrer_sur({sol.x, 0.0f, sol.y});
}

std::optional<bool> Interface::radar_bords_actifs() const {
  if (!jeu || !jeu->cam()) return std::nullopt;
  return jeu->cam()->bord_actif;
}

void Interface::basculer_bords() {
  if (!jeu || !jeu->cam()) return;
  // Écrit aussi dans les réglages : le choix survit à la bataille.
  jeu->cam()->regler_bords(!jeu->cam()->bord_actif);
  message(moteur::formater("Défilement par les bords de l'écran : %s", jeu->cam()->bord_actif ? "oui" : "non"),
          {0.8f, 0.9f, 1.0f});
  if (radar) radar->maj_bords();
}

// --- Construction et place ---

void Interface::_radar() {
  if (!racine) return;
  auto r = std::make_unique<Radar>("Radar");
  Radar* rp = racine->ajouter(std::move(r));
  radar = rp;
  // Le bouton des bords n'existe que là où il y a une souris.
  rp->preparer(this, [this](const std::string& t, std::function<void()> a, glm::vec2 m) { return _bouton(t, std::move(a), m); },
               !moteur::appareil_mobile());
  _placer_radar();
  // La liste des unités sous le feu, au-dessus de la minicarte.
  _construire_feu();
}

void Interface::_placer_radar() {
  Radar* r = radar.get();
  if (!r) return;
  // En bas à gauche, à 12 du bord gauche et du bas ; le haut suit la taille (ouverte ou repliée).
  const glm::vec2 t = r->taille_courante();
  r->regler_ancres(0.0f, 1.0f, 0.0f, 1.0f);
  r->regler_decalages(12.0f, -12.0f - t.y, 12.0f + t.x, -12.0f);
  // La liste « Sous le feu », quand elle existe, juste au-dessus (6 plus haut), de la largeur de la carte.
  // Elle grandit vers le haut : son bas reste posé au-dessus de la carte.
  if (moteur::BoiteV* feu = boite_feu.get()) {
    const float bas = -12.0f - t.y - 6.0f;
    feu->regler_ancres(0.0f, 1.0f, 0.0f, 1.0f);
    feu->regler_decalages(12.0f, bas, 12.0f + Radar::TAILLE, bas);
    feu->regler_croissance(moteur::Croissance::fin, moteur::Croissance::debut);
    feu->reinitialiser_taille_differee();
  }
}

}  // namespace jeu
