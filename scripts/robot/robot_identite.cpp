// Les courses de présentation, jouées comme un joueur par le robot : ce qu'elles montrent se voit sur
// leurs images ; elles ne notent rien, leur dernière ligne dit ce que la bataille ou le serveur a fait.
#include "scripts/robot/robot_identite.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/appui/aiguille.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/enligne/theatre.h"
#include "scripts/robot/robot.h"

namespace jeu {

namespace {

constexpr double CAP_JOUEUR = -moteur::PI / 2.0;
constexpr double CAP_ENNEMI = moteur::PI / 2.0;

// Le bouton de ce nom sous le contrôle, nul sans.
moteur::Bouton* bouton_sous(moteur::Noeud* dans, const char* nom) {
  return dans ? dynamic_cast<moteur::Bouton*>(dans->trouver_descendant(nom)) : nullptr;
}

// Un sol qu'un char tient, hors des bois, à 150-350 m de `oeil` dans la direction `a0` (ou la plus proche
// d'elle, de 10° en 10°), vu d'`oeil` ; AUCUN_POINT sans.
glm::vec3 point_vu_devant(const RobotEssai& e, const Terrain& t, glm::vec3 oeil, double a0) {
  for (int k = 0; k < 36; ++k) {
    const double a = a0 + (k + 1) / 2 * moteur::PI / 18.0 * (k % 2 == 0 ? 1.0 : -1.0);
    for (double d : {250.0, 200.0, 300.0, 150.0, 350.0}) {
      glm::vec3 p(oeil.x + static_cast<float>(std::cos(a) * d), 0.0f, oeil.z + static_cast<float>(std::sin(a) * d));
      if (!t.roulable(p, Terrain::CHENILLES) || t.dans_bois(p.x, p.z)) continue;
      p = e._sol_vers(p);
      if (t.ligne_de_vue(oeil, p + glm::vec3(0.0f, 1.2f, 0.0f))) return p;
    }
  }
  return Terrain::AUCUN_POINT;
}

}  // namespace

RobotIdentite::RobotIdentite(RobotEssai& robot) : ScenarioRobot(robot) {}

bool RobotIdentite::_arret(const std::string& quoi) {
  if (RobotEssai* e = r.get()) e->_arret(quoi);
  return false;
}

moteur::Tache<bool> RobotIdentite::video() {
  RobotEssai* e = r.get();
  if (!e || !e->arbre()) co_return _arret("pas de robot");

  // La base arrière.
  co_await e->_reel(5.0);
  co_await e->capture("lot5b_apres_base");

  // La partie rapide, au calme : l'adversaire immobile, personne ne tire, pas de fin de bataille (les
  // consignes restent).
  const std::uint64_t id = e->arbre()->id_ecran_courant();
  if (BaseArriere* B = e->ecran_base(); B && B->btn_rapide())
    co_await e->clic(moteur::BOUTON_GAUCHE, e->_centre_bouton(*B->btn_rapide()));
  if (!co_await e->_attendre_combat(id) || !e->jeu) co_return _arret("la partie rapide ne s'est pas ouverte");
  jeu = e->jeu.get();
  if (jeu) {
    e->_scene(Scene::adversaire, {}, 0.0, false);
    e->_tir(false, false);
    e->_scene(Scene::regles, {}, 0.0, false);
  }
  auto perdue = [this] { return !jeu || !jeu->terrain(); };
  if (perdue()) co_return _arret("la bataille n'est plus là");

  // Le champ de bataille de jour, le long de la route, puis un lent recul sur les symboles et la minicarte.
  const Terrain& T0 = *jeu->terrain();
  const double x0 = -520.0 * T0.E;
  const glm::vec3 depart(static_cast<float>(x0), 0.0f, static_cast<float>(T0.route_z(x0)));
  co_await e->vue(depart, 330.0, CAP_JOUEUR);
  co_await e->_reel(3.0);
  co_await e->capture("lot5b_apres_bataille_jour");
  for (int k = 0; k < 40; ++k) {
    co_await e->vue(depart + glm::vec3(6.0f * static_cast<float>(k), 0.0f, 0.0f), 330.0 + 9.0 * k, CAP_JOUEUR);
    co_await e->_reel(0.1);
  }
  co_await e->_reel(2.0);
  co_await e->capture("lot5b_apres_symboles_radar");
  if (perdue()) co_return _arret("la bataille n'est plus là");

  // L'équipe de pilotes, le Tarkan visé et l'Aiguille.
  auto premier = [e](int camp, const char* type) -> const Unite* {
    for (const Unite* u : e->unites(camp, type))
      if (u->vivant) return u;
    return nullptr;
  };
  moteur::Lien<const Unite> tk = premier(Unite::KOSTRAVA, "tarkan"), eq = premier(Unite::ARVEL, "pilotes");
  moteur::Lien<const Aiguille> A = jeu->aiguille();
  if (!tk || !eq || !A) {
    moteur::journal("AUTOTEST vidéo identité : pas de pilotes ou de Tarkan");
    co_return _arret(moteur::formater("pilotes %s, Tarkan %s, Aiguille %s", eq ? "là" : "absents",
                                      tk ? "là" : "absent", A ? "là" : "absente"));
  }

  // La préparation, caméra thermique choisie quand le panneau la propose.
  const glm::vec3 p0 = jeu->terrain()->libre_proche({-430.0f, 0.0f, -40.0f}, eq->genre_nav);
  e->_poser(*eq, p0, CAP_JOUEUR);
  e->_poser(*tk, jeu->terrain()->libre_proche(p0 + glm::vec3(380.0f, 0.0f, 30.0f), tk->genre_nav), CAP_ENNEMI);
  co_await e->vue(p0, 160.0, CAP_JOUEUR);
  co_await e->_reel(1.5);
  if (!jeu || !eq || !A) co_return _arret("la bataille n'est plus là");
  r->selectionner({eq.get()});
  co_await e->_reel(0.6);
  if (A && A->btn_lancer) co_await e->_clic_bouton(*A->btn_lancer);
  co_await e->_reel(0.8);
  if (moteur::Bouton* b = A ? bouton_sous(A->preparation.get(), "Prep_camera_thermique") : nullptr)
    co_await e->_clic_bouton(*b);
  co_await e->_reel(1.2);
  co_await e->capture("lot5b_apres_aiguille_preparation");
  if (moteur::Bouton* b = A ? bouton_sous(A->preparation.get(), "AiguilleDecoller") : nullptr)
    co_await e->_clic_bouton(*b);
  co_await e->_reel(0.5);
  if (!A || !A->actif || !A->drone || !tk) co_return _arret("l'Aiguille n'a pas décollé");

  // Le vol : on monte, puis on avance en tournant la tête de droite et de gauche.
  e->_scene(Scene::aiguille_cap, {}, CAP_JOUEUR);
  co_await _voler_en_balayant(30, 3.0);
  co_await e->capture("lot5b_apres_aiguille_vol");
  if (!A || !A->actif || !A->drone || !tk) co_return _arret("l'Aiguille n'a pas tenu son vol jusqu'au Tarkan");

  // Le Tarkan mis là où l'Aiguille le voit au bout de son vol quand le relief le lui cache (ou qu'il est trop
  // loin) : devant elle, à 150-350 m, sur un sol qu'un char tient.
  if (A && A->drone && tk && jeu && jeu->terrain()) {
    const glm::vec3 d = A->drone->position();
    const bool vu = glm::distance(d, tk->position()) < A->verrou_portee() &&
                    jeu->terrain()->ligne_de_vue(d, Terrain::point_vise(*tk));
    if (!vu) {
      const double a0 = std::atan2(-std::cos(A->lacet), -std::sin(A->lacet));
      const glm::vec3 p = point_vu_devant(*e, *jeu->terrain(), d, a0);
      if (p != Terrain::AUCUN_POINT) e->_poser(*tk, p, CAP_ENNEMI);
    }
  }

  // La visée, pas à pas vers le Tarkan, le verrouillage, puis la plongée.
  co_await _viser(A, tk);
  co_await e->_reel(0.8);
  const glm::vec2 centre = glm::vec2(moteur::Camera3D::taille_vue()) * 0.5f;
  co_await e->clic(moteur::BOUTON_GAUCHE, centre);
  co_await e->_reel(1.5);
  // Ce que l'image du verrou montre, et ce que la plongée a donné : dits sur la dernière ligne.
  const bool verrou = A && A->verrou && A->verrou.get() == tk.get();
  const int frappes0 = A ? A->frappes : 0;
  co_await e->capture("lot5b_apres_aiguille_verrou");
  co_await e->clic(moteur::BOUTON_GAUCHE, centre);
  auto sorti = [A] { return !A || !A->actif; };
  co_await e->attendre(sorti, 25.0);
  co_await e->_reel(3.0);
  const int frappes = A ? A->frappes - frappes0 : 0;
  moteur::journal(moteur::formater("AUTOTEST vidéo identité : fin, Tarkan verrouillé %s, %d frappe(s) de l'Aiguille",
                                   verrou ? "oui" : "non", frappes));
  if (!verrou) co_return _arret("l'Aiguille n'a pas verrouillé le Tarkan");
  if (frappes < 1) co_return _arret("l'Aiguille n'a pas frappé");
  co_return true;
}

moteur::Tache<bool> RobotIdentite::video_campagne() {
  RobotEssai* e = r.get();
  if (!e) co_return _arret("pas de robot");
  if (!co_await e->_prep_serveur_campagne()) co_return _arret("la campagne d'essai n'a pas été préparée sur le serveur");
  const std::int64_t n = static_cast<std::int64_t>(moteur::Horloges::unix()) % 1000000;
  if (!co_await e->_compte_en_ligne(moteur::formater("rvi%d", n), "pont-sable-oriels"))
    co_return _arret("pas de connexion au compte neuf");
  if (!co_await e->_ouvrir_campagne()) co_return _arret("la carte de la campagne ne s'est pas ouverte");

  // La coalition du Nord rejointe.
  moteur::Lien<EcranCampagne> cp = e->ecran_cp;
  co_await e->_reel(2.5);
  moteur::Bouton* rejoindre = cp ? bouton_sous(cp->panneau_rejoindre.get(), "BoutonRejoindreNord") : nullptr;
  if (!rejoindre) co_return _arret("la carte n'offre pas de rejoindre la coalition du Nord");
  co_await e->_etape("presentation_rejoindre");
  if (!cp) co_return _arret("la carte de la campagne n'est plus là");
  rejoindre = bouton_sous(cp->panneau_rejoindre.get(), "BoutonRejoindreNord");
  if (!rejoindre) co_return _arret("la carte n'offre plus de rejoindre la coalition du Nord");
  co_await e->_clic_bouton(*rejoindre);
  // Inscrite quand le serveur l'a acceptée : la vue de la campagne relue la dit inscrite.
  const bool inscrite = co_await e->_attendre_vrai([e] { return e->TH && e->TH->inscrit(); }, 10.0);
  co_await e->_reel(2.5);
  co_await e->capture("lot5b_apres_carte_campagne");

  // Un secteur choisi sur la carte, la compagnie envoyée là quand le panneau le propose.
  if (!cp) co_return _arret("la carte de la campagne n'est plus là");
  co_await e->clic(moteur::BOUTON_GAUCHE, cp->point_ecran(10));
  co_await e->_reel(2.0);
  if (moteur::Bouton* b = cp ? bouton_sous(cp->panneau_secteur.get(), "BoutonEnvoyerIci") : nullptr)
    co_await e->_clic_bouton(*b);
  // La marche acceptée : le serveur a rendu le chemin de la compagnie.
  auto en_marche = [e] {
    const auto c = e->TH ? e->TH->ma_compagnie() : std::nullopt;
    return c && !c->chemin.empty();
  };
  const bool marche = co_await e->_attendre_vrai(en_marche, 10.0);
  co_await e->_reel(1.5);
  if (!cp) co_return _arret("la carte de la campagne n'est plus là");
  cp->choisir_secteur(-1);
  co_await e->_reel(3.0);
  co_await e->capture("lot5b_apres_carte_campagne_marche");
  moteur::journal(moteur::formater("AUTOTEST vidéo identité (campagne) : fin, inscrite %s, marche acceptée %s",
                                   inscrite ? "oui" : "non", marche ? "oui" : "non"));
  if (!inscrite) co_return _arret("le serveur n'a pas inscrit la compagnie");
  if (!marche) co_return _arret("le serveur n'a pas accepté la marche");
  co_return true;
}

}  // namespace jeu
